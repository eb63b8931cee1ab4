#include "app/Fault.h"

#include <cstdio>

#include "ui/Runtime.h"

void ReportFileFault(std::string_view file, std::string_view detail) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(file.size()), file.data(),
                 static_cast<int>(detail.size()), detail.data());
    std::fputs("Error General Llame al Tecnico", stdout);
    std::fflush(stdout);
    ui::QuitUserInterface(0);
}
