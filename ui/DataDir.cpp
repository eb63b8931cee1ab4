/*
 * Looks for the installed folder first, then for the one named on the first line of the file
 * beside the program; the result is empty when neither is a folder.
 */
#include "ui/DataDir.h"

#include <fstream>
#include <system_error>

namespace ui {

std::string FindDataDir(const std::filesystem::path& program_dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path installed = program_dir / QUELMARA_DATA_FROM_BIN;
    if (fs::is_directory(installed, ec)) return installed.lexically_normal().string();
    std::ifstream named(program_dir / kBuildDataDirFile);
    std::string dir;
    if (named && std::getline(named, dir) && !dir.empty() && fs::is_directory(dir, ec)) return dir;
    return {};
}

}  // namespace ui
