#pragma once

// Replacing a data file so that a reader only ever finds the old content or
// the new one, never a half-written file.

#include <sys/types.h>

#include <string>
#include <string_view>

#include "ui/Result.h"

namespace ui {

// Mode for a file that keeps the mode of the file it replaces (a new file
// gets 0666 less the umask, as fopen would give it).
inline constexpr mode_t kKeepMode = static_cast<mode_t>(-1);

// Writes `content` to `path` through a temporary file beside it ("<path>.new"),
// flushed to disk, then renamed over `path`. `mode` is the new file's mode, or
// kKeepMode. A symbolic link at `path` stays: the file it leads to is replaced
// the same way, beside that file. On failure the file at `path` is untouched,
// the temporary file is removed and the error says what failed, with its errno.
Result<void> ReplaceFile(const std::string& path, std::string_view content, mode_t mode);

}  // namespace ui
