/*
 * Turns a data-file problem into one report and a request to end the event loop, and gives number
 * readers a stdio stream over text already in memory.
 */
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

std::FILE* StreamOf(ui::DataFileText& file, std::string& why) {
    using Status = ui::DataFileText::Status;
    if (file.status == Status::Read) {
        // The stream uses file.text in place: keep `file` alive and unchanged until the stream is
        // closed.
        if (std::FILE* stream = fmemopen(file.text.data(), file.text.size(), "r")) return stream;
        why = std::strerror(errno);
    } else {
        why = file.status == Status::TooLarge ? "damaged: " + file.why : file.why;
    }
    return nullptr;
}
