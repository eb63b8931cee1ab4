// Generates the header of panel and control constants from the panel file, so
// that the code and the file can never disagree.

#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>

#include "ui/PanelFile.h"

namespace {

int Generate(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: qm-uirgen PANEL_FILE HEADER\n";
        return 2;
    }
    const ui::Result<ui::PanelFileDef> result = ui::ReadPanelFile(argv[1]);
    if (!result) {
        std::cerr << result.error().message << '\n';
        return 1;
    }
    std::ostringstream out;
    out << "#pragma once\n// Generated from " << argv[1] << " by qm-uirgen. Do not edit.\n\n";
    for (const ui::PanelDef& p : result.value().panels) {
        out << "inline constexpr int " << p.constant << " = " << p.resource << ";\n";
        for (const ui::ControlDef& c : p.controls)
            out << "inline constexpr int " << c.constant << " = " << c.number << ";\n";
        out << '\n';
    }
    out << "// The panel constants by name, in file order.\n"
        << "inline constexpr const char* kQuelmaraPanelNames[] = {";
    for (const ui::PanelDef& p : result.value().panels) out << "\"" << p.constant << "\", ";
    out << "};\n";
    // Rewrite only on change, so that a touched panel file rebuilds only what it must.
    std::ifstream old(argv[2], std::ios::binary);
    std::ostringstream before;
    before << old.rdbuf();
    if (before.str() == out.str()) return 0;
    std::ofstream header(argv[2], std::ios::binary | std::ios::trunc);
    header << out.str();
    return header ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Generate(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "qm-uirgen: " << e.what() << '\n';
        return 1;
    }
}
