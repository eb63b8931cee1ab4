// The readers of the access-code file and of the start-code file on any
// bytes: they must end, stay within their buffers, keep the codes of a
// rejected file, and take only codes that the code fields can hold.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/CodeFile.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool Typeable(int stored) {
    const long long code = static_cast<long long>(stored) - AccessCodeOffset;
    return code >= 0 && code <= kMaxCode;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);

    if (const auto start = ParseStartCode(text)) Check(*start >= 0 && *start <= kMaxCode);

    if (size == 0) return 0;  // fmemopen takes no empty buffer; the unit tests cover it
    std::FILE* in = fmemopen(text.data(), text.size(), "r");
    if (in == nullptr) return 0;
    const StoredCodes before{7, 8};  // neither can be typed
    StoredCodes codes = before;
    const ui::Result<void> read = ReadCodes(in, codes);
    std::fclose(in);
    if (!read) {
        Check(codes.control == before.control && codes.calibration == before.calibration);
        return 0;
    }
    // A code taken from the file is one the code fields hold; the control code
    // comes first, so a calibration code is never taken without it.
    Check(codes.control == before.control || Typeable(codes.control));
    Check(codes.calibration == before.calibration || Typeable(codes.calibration));
    Check(codes.control != before.control || codes.calibration == before.calibration);
    std::string written = FormatCodes(codes);
    if (written.empty()) {
        Check(codes.control == before.control);  // nothing taken, nothing written
        return 0;
    }
    std::FILE* again = fmemopen(written.data(), written.size(), "r");
    Check(again != nullptr);
    StoredCodes reread = before;
    Check(ReadCodes(again, reread) && reread.control == codes.control &&
          reread.calibration == codes.calibration);
    std::fclose(again);
    return 0;
}
