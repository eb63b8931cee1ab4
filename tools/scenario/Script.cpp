/*
 * Turns the text of a scenario into steps and texts back into a printable form. ParseScript cuts
 * the content into lines and each line into words, handing quoted ones to ReadQuoted, which
 * decodes their escapes. A line that cannot be read does not stop the parse: its step carries the
 * error and the lines after it are still read. ParseNumber and Quote work apart from the parser;
 * Quote writes only escapes that ReadQuoted turns back into the same bytes.
 */
#include "tools/scenario/Script.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace scenario {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted text starting after the opening quote; returns the position
// after the closing quote, or npos with `error` set.
std::size_t ReadQuoted(const std::string& line, std::size_t i, std::string& out,
                       std::string& error) {
    while (i < line.size()) {
        const char c = line[i++];
        if (c == '"') return i;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A lone backslash at the end of the line ends up reported as a missing closing quote.
        if (i >= line.size()) break;
        const char e = line[i++];
        switch (e) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'v':
                out += '\v';
                break;
            case '"':
            case '\'':
            case '?':
            case '\\':
                out += e;
                break;
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7': {
                // Up to three octal digits, as in C.
                int value = e - '0';
                // The count starts at 1 because `e` is already the first digit: \101 gives 1, 8,
                // then 65, an 'A'.
                for (int digits = 1;
                     digits < 3 && i < line.size() && line[i] >= '0' && line[i] <= '7'; ++digits)
                    value = value * 8 + (line[i++] - '0');
                // Three digits can reach 511, so \400 (256) would not fit in a byte.
                if (value > 0xFF) {
                    error = "octal escape above \\377";
                    return std::string::npos;
                }
                out += static_cast<char>(value);
                break;
            }
            case 'x': {
                int value = 0, digits = 0;
                // Stops after two digits, unlike C, so \x41B is an 'A' followed by a 'B'.
                while (i < line.size() && digits < 2 && HexDigit(line[i]) >= 0) {
                    value = value * 16 + HexDigit(line[i++]);
                    ++digits;
                }
                if (digits == 0) {
                    error = "bad \\x escape";
                    return std::string::npos;
                }
                out += static_cast<char>(value);
                break;
            }
            default:
                error = std::string("unknown escape \\") + e;
                return std::string::npos;
        }
    }
    error = "text without its closing quote";
    return std::string::npos;
}

}  // namespace

std::vector<Step> ParseScript(const std::string& content) {
    std::vector<Step> steps;
    std::istringstream in(content);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline splits at \n only, so CRLF line ends would leave a \r on the last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Step step;
        step.line = number;
        std::size_t i = 0;
        while (i < line.size()) {
            const char c = line[i];
            if (c == ' ' || c == '\t') {
                ++i;
                continue;
            }
            // After the first word a # is ordinary text.
            if (c == '#' && step.words.empty()) break;
            Word w;
            if (c == '"') {
                w.quoted = true;
                i = ReadQuoted(line, i + 1, w.text, step.error);
                if (i == std::string::npos) break;
                // Without this check "ab"cd would silently become two words.
                if (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                    step.error = "text followed by other characters";
                    break;
                }
            } else {
                const std::size_t end = line.find_first_of(" \t", i);
                w.text = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
                i = end == std::string::npos ? line.size() : end;
            }
            step.words.push_back(std::move(w));
        }
        // Blank and comment lines give no step but are counted, so step.line matches the file. An
        // unreadable line is kept even without words, so that its error is not lost.
        if (!step.words.empty() || !step.error.empty()) steps.push_back(std::move(step));
    }
    return steps;
}

std::optional<double> ParseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // strtod sets errno on a range error but never clears it, so a stale ERANGE would reject a
    // good number.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text must be used up: "12ms" is refused, and so is 1e999 as out of range.
    if (end != text.c_str() + text.size() || errno == ERANGE) return std::nullopt;
    // strtod also reads hex such as 0x10, which is refused here.
    if (text.find_first_of("xXpP") != std::string::npos) return std::nullopt;
    return value;
}

std::string Quote(const std::string& text) {
    std::string out = "\"";
    // Unsigned, so that byte 0xE9 compares as 233 and prints as \xE9 instead of being
    // sign-extended.
    for (unsigned char c : text) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                if (c < 0x20 || c >= 0x7F) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02X", c);
                    out += hex;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

}  // namespace scenario
