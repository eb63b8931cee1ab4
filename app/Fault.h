#pragma once

// The system's one report of a fault in its data files.

#include <cstdio>
#include <string>
#include <string_view>

#include "ui/DataFile.h"

// Tells the technician on standard error what failed (`file`: `detail`),
// writes "Error General Llame al Tecnico" on standard output with no line end
// and asks the event loop to end. The caller runs on to its own end.
void ReportFileFault(std::string_view file, std::string_view detail);

// A stream over the content of `file`, or null when it was not read; then
// `why` is what to report: a file too large as damaged, any other file that
// was not read as a missing one.
std::FILE* StreamOf(ui::Result<std::string>& file, std::string& why);
