// The reader of the settings file on any bytes: it must end, stay within its
// buffers, and either reject the file and keep the record, or take values that
// write back into a file it reads again.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/SettingsFile.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;  // fmemopen takes no empty buffer; the unit tests cover it
    std::string text(reinterpret_cast<const char*>(data), size);
    std::FILE* in = fmemopen(text.data(), text.size(), "r");
    if (in == nullptr) return 0;
    ConfigRecord record;
    const std::string before = FormatSettings(record);
    const ui::Result<void> read = ReadSettings(in, record);
    std::fclose(in);
    if (!read) {
        Check(FormatSettings(record) == before);
        return 0;
    }
    std::string written = FormatSettings(record);
    std::FILE* again = fmemopen(written.data(), written.size(), "r");
    Check(again != nullptr);
    ConfigRecord reread;
    Check(ReadSettings(again, reread).ok());
    std::fclose(again);
    return 0;
}
