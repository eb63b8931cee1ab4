#pragma once

// Reading the program's data files so that no file can hold the event loop:
// nothing waits on a FIFO or a device, and no file is read past what it may
// hold. And making the folders the records go in.

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "ui/Result.h"

namespace ui {

// The whole of the regular file at `path`, at most `limit` bytes. A symbolic
// link is followed. The error says what kept the file from being read; its
// code is ENOENT only when there is no file of that name (a link that leads
// nowhere is unusable, not missing) and EFBIG when the file is larger than
// `limit`, a damaged file.
Result<std::string> ReadDataFile(const std::string& path, std::size_t limit);

inline bool IsMissing(const Error& error) { return error.code == ENOENT; }
inline bool IsTooLarge(const Error& error) { return error.code == EFBIG; }

// Makes the folder `path` and any missing folders above it, each with `mode`
// less the umask, and never writable by others. Returns false, with errno
// set, when one cannot be made or a name on the way is not a folder.
bool MakeFolders(const std::string& path, mode_t mode);

}  // namespace ui
