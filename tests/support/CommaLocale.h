#pragma once

#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/ChildProcess.h"

namespace testing_support {

// Switches this process's numbers to a locale with a decimal comma, as Qt
// does for an operator whose desktop uses one; built with localedef when the
// system has none installed.
class CommaLocale {
public:
    CommaLocale() {
        for (const char* name : {"de_DE.UTF-8", "es_ES.UTF-8", "fr_FR.UTF-8"})
            if (Use(name)) return;
        std::filesystem::create_directories(folder_);
        const std::string built = folder_ / "de_DE.UTF-8";
        if (!Run({"localedef", "-i", "de_DE", "-f", "UTF-8", built},
                 {.output = Stream::Dropped, .errors = Stream::Dropped}, std::chrono::minutes(2))
                 .status)
            return;
        ::setenv("LOCPATH", folder_.c_str(), 1);
        Use("de_DE.UTF-8");
    }
    ~CommaLocale() {
        std::setlocale(LC_NUMERIC, "C");
        ::unsetenv("LOCPATH");
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool Active() const { return active_; }

private:
    bool Use(const char* name) {
        if (std::setlocale(LC_NUMERIC, name) == nullptr) return false;
        char text[8];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        active_ = std::string(text) == "1,5";
        return active_;
    }
    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("qm-locale-" + std::to_string(::getpid()));
    bool active_ = false;
};

}  // namespace testing_support
