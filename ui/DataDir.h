#pragma once

// Where the program's data folder (the panel file and the rest of data/) is,
// found from the folder of the program itself, so that no path of the build
// is written into the program.

#include <filesystem>
#include <string>

namespace ui {

// The name of the file, beside the program in the build folder, that names the
// data folder of the sources. An installed program has none.
inline constexpr const char* kBuildDataDirFile = "quelmara-data-dir";

// The data folder of a program in `program_dir`: the installed one relative to
// it (<prefix>/bin/../share/quelmara) when it is there, else the one the
// build folder's kBuildDataDirFile names, else empty.
std::string FindDataDir(const std::filesystem::path& program_dir);

}  // namespace ui
