#pragma once

// Reading the program's data files so that no file can hold the event loop:
// nothing waits on a FIFO or a device, and no file is read past what it may
// hold. And making the folders the records go in.

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace ui {

struct DataFileText {
    enum class Status {
        Read,      // `text` holds the whole file
        Missing,   // no file of that name
        Unusable,  // not a regular file, a link to nothing or in a loop, or cannot be read
        TooLarge,  // more than the limit: a damaged file
    };
    Status status = Status::Missing;
    std::string text;  // the content, when read
    std::string why;   // what kept it from being read, for a message
};

// The whole of the regular file at `path`, at most `limit` bytes. A symbolic
// link is followed; one that leads nowhere is unusable, not missing.
DataFileText ReadDataFile(const std::string& path, std::size_t limit);

// Makes the folder `path` and any missing folders above it, each with `mode`
// less the umask, and never writable by others. Returns false, with errno
// set, when one cannot be made or a name on the way is not a folder.
bool MakeFolders(const std::string& path, mode_t mode);

}  // namespace ui
