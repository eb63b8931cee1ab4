#include "app/SettingsFile.h"

#include <cmath>
#include <type_traits>

#include "core/CNumericLocale.h"
#include "core/NumberPasses.h"

namespace {

template <typename T>
bool Finite(const T& value) {
    if constexpr (std::is_floating_point_v<T>)
        return std::isfinite(value);
    else
        return true;
}

}  // namespace

ui::Result<void> ReadSettings(std::FILE* stream, ConfigRecord& record) {
    const CNumbers numbers;
    // Read into a copy, so that a damaged file changes nothing.
    ConfigRecord read = record;
    auto fields = SettingsInFileOrder(read);
    int reached = 0;
    auto fault = ReadPasses(
        stream, kSettingsCount,
        [&] {
            return std::apply([&](auto&... f) { return std::fscanf(stream, FMT_IN, &f...); },
                              fields);
        },
        reached);
    if (fault) return ui::Error{*fault};
    // "nan" and "inf" convert, but no part of the plant can run on them.
    const bool finite = std::apply([](const auto&... f) { return (Finite(f) && ...); }, fields);
    if (!finite) return ui::Error{"a value that is not a finite number"};
    record = read;
    return {};
}

std::string FormatSettings(const ConfigRecord& record) {
    const CNumbers numbers;
    // Floats widen to double as they pass through the variadic call.
    auto print = [&](char* out, std::size_t size) {
        return std::apply([&](const auto&... f) { return std::snprintf(out, size, FMT_OUT, f...); },
                          SettingsInFileOrder(record));
    };
    const int length = print(nullptr, 0);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    print(text.data(), text.size() + 1);
    return text;
}
