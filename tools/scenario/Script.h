#pragma once

// Reading of scenario files: one step per line, words separated by blanks,
// texts in double quotes with C escapes.

#include <optional>
#include <string>
#include <vector>

namespace scenario {

struct Word {
    std::string text;
    bool quoted = false;
};

struct Step {
    int line = 0;
    std::vector<Word> words;  // words[0] is the step's name
    std::string error;        // set when the line could not be read
};

std::vector<Step> ParseScript(const std::string& content);

// A number as C writes it ("150", "-5.04", "1e-3"); empty when it is not one.
std::optional<double> ParseNumber(const std::string& text);

// Text with C escapes for messages: "ab\n" -> "\"ab\\n\"".
std::string Quote(const std::string& text);

}  // namespace scenario
