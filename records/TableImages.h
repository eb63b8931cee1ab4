#pragma once

// Helpers shared by the files of the records subsystem only.

#include <ctime>
#include <string>

// `value` printed with a one-value printf format, however long the text; NaN
// (a sensor with no reading) as "----" in the same field width.
std::string FormatReal(const char* format, double value);

// Sets printing on (1) or off (0) in full: the flag, the printer lamps, the
// notice row of the table and the printed notice.
void PrinterNotice(int on);

// The journal and the images kept to be written later (TableImages.cpp).
// Puts row `row` of the table, just written, into the journal.
void JournalRow(int row);
// Saves the table as it is now as the image `path`, saved at `time`: now, or
// when it can be written, after every image kept before it.
void SaveTableImage(const std::string& path, std::time_t time);
// Tries the kept images again when a minute has passed since the last try.
void RetryTableImages();
// The last try of the kept images, and what the operator must know of those
// that are still not written.
void TableImagesAtExit();
