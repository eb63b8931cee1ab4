#pragma once

// The journal of table rows and the table images kept to be written later,
// shared by the files of the records subsystem only.

#include <ctime>
#include <string>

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
