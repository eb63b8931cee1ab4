#pragma once

// Reading a file of numbers pass by pass, each pass one formatted read of a
// fixed count of conversions, as the settings and access-code files are read.

#include <cstdio>
#include <optional>
#include <string>

// Runs `pass` (one fscanf that asks for `wanted` conversions and returns its
// count) until the stream meets end of file. A pass that converts fewer than
// asked without meeting end of file has met text that no conversion takes;
// repeating it would make no progress, so the reading ends there. Returns
// empty at end of file, else what stopped it. `reached` is the most
// conversions any one pass made.
template <typename Pass>
std::optional<std::string> ReadPasses(std::FILE* stream, int wanted, Pass pass, int& reached) {
    reached = 0;
    while (!std::feof(stream)) {
        const int got = pass();
        if (got > reached) reached = got;
        if (got == wanted) continue;
        if (std::ferror(stream)) return std::string("the file cannot be read");
        if (!std::feof(stream))
            return "text that is not a number at offset " + std::to_string(std::ftell(stream));
    }
    return std::nullopt;
}
