#pragma once

// The system's one report of a fault in its data files.

#include <string_view>

// Tells the technician on standard error what failed (`file`: `detail`),
// writes "Error General Llame al Tecnico" on standard output with no line end
// and asks the event loop to end. The caller runs on to its own end.
void ReportFileFault(std::string_view file, std::string_view detail);
