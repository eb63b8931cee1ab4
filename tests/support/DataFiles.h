#pragma once

// The entry's data files as the tests start from them: the standard settings,
// the access codes and the start code.

#include <string>

#include "app/CodeFile.h"
#include "app/SettingsFile.h"
#include "tests/support/TempFolder.h"

namespace testing_support {

inline const std::string kSettings =
    "5 150.0 160.0 150.0 160.0 150.0 160.0 150.0 160.0 150.0 160.0 150.0 160.0 10 10 10 10 10 10 "
    "5 5 5 5 5 5 140.0 200.0 120.0 0.0 0.0 0.0 0.0 0.0 0.0 100.0 100.0 100.0 100.0 100.0 100.0 "
    "0.0 0.0 0.0 0.0 0.0 0.0 1.0 2.0 2.0 2.0 2.0 2.0 2.0 0.0 0.0 0.0 0.0 0.0 0.0 0.1 0.1 0.1 0.1 "
    "0.1 0.1";
inline const std::string kCodes = "1115432 1112345";  // control code 4321
inline const std::string kStartCode = "24681357";

// Writes the three to the current folder under the program's names.
inline void WriteDataFiles() {
    TempFolder::Write(kSettingsFile, kSettings);
    TempFolder::Write(kAccessCodeFile, kCodes);
    TempFolder::Write(kStartCodeFile, kStartCode);
}

}  // namespace testing_support
