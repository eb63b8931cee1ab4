#pragma once

// The number format and the printer switch that the table, the logging and
// the reports share: for the files of the records subsystem only.

#include <string>

// `value` printed with a one-value printf format, however long the text; NaN
// (a sensor with no reading) as "----" in the same field width.
std::string FormatReal(const char* format, double value);

// Sets printing on (1) or off (0) in full: the flag, the printer lamps, the
// notice row of the table and the printed notice.
void PrinterNotice(int on);
