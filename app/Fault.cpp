#include "app/Fault.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ui/Runtime.h"

void ReportFileFault(std::string_view file, std::string_view detail) {
    // A string_view need not end in a null, so the lengths bound the printing.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(file.size()), file.data(),
                 static_cast<int>(detail.size()), detail.data());
    std::fputs("Error General Llame al Tecnico", stdout);
    std::fflush(stdout);
    ui::QuitUserInterface(0);
}

std::FILE* StreamOf(ui::Result<std::string>& file, std::string& why) {
    if (file) {
        std::string& text = file.value();
        if (std::FILE* stream = fmemopen(text.data(), text.size(), "r")) return stream;
        why = std::strerror(errno);
    } else {
        why = ui::IsTooLarge(file.error()) ? "damaged: " + file.error().message
                                           : file.error().message;
    }
    return nullptr;
}
