#pragma once

// The settings file "Qmdll.txt": the 65 settings as numbers on one line, in a
// fixed order, written with FMT_OUT and read back with FMT_IN.

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <tuple>

#include "core/Quelmara.h"
#include "ui/Result.h"

inline constexpr const char* kSettingsFile = "Qmdll.txt";
inline constexpr int kSettingsCount = 65;
// Far more than the 65 numbers take, however written.
inline constexpr std::size_t kSettingsFileLimit = std::size_t{64} * 1024;

// One pass of the reading: every conversion skips the white space before it.
inline constexpr char FMT_IN[] =
    "%d%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf%d%d%d%d%d%d%d%d%d%d%d%d%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf"
    "%lf%lf%lf%lf%lf%f%f%f%f%f%f%f%f%f%f%f%f%f%f%f%f%f%f%f%f%f%f%f%f%f";

// The whole file in one write: one decimal for every real, no line end.
inline constexpr char FMT_OUT[] =
    "%d %3.1f %3.1f %3.1f %3.1f %3.1f %3.1f %3.1f %3.1f %3.1f %3.1f %3.1f %3.1f %d %d %d %d %d %d "
    "%d %d %d %d %d %d %3.1f %3.1f %3.1f %3.1f %3.1f %3.1f %3.1f %3.1f %3.1f %3.1f %3.1f %3.1f "
    "%3.1f %3.1f %3.1f %1.1f %1.1f %1.1f %1.1f %1.1f %1.1f %2.1f %3.1f %3.1f %3.1f %3.1f %3.1f "
    "%3.1f %3.1f %3.1f %3.1f %3.1f %3.1f %3.1f %3.1f %3.1f %3.1f %3.1f %3.1f %3.1f";

// The 65 fields of `c` in file order: mxi, SP1 and SP2 tank by tank, then
// runs of six for MinSP1 and MinSP1aSP2, TALARMA, TMAX, TMIN, runs of six for
// MAN0, MAN1, MCREF, then TMC and runs of six for Kc, Td, Ti.
template <typename Record>
auto SettingsInFileOrder(Record& c) {
    auto& t = c.Tank;
    // clang-format off
    return std::tie(c.mxi,
                    t[0].SP1, t[0].SP2, t[1].SP1, t[1].SP2, t[2].SP1, t[2].SP2,
                    t[3].SP1, t[3].SP2, t[4].SP1, t[4].SP2, t[5].SP1, t[5].SP2,
                    t[0].MinSP1, t[1].MinSP1, t[2].MinSP1, t[3].MinSP1, t[4].MinSP1, t[5].MinSP1,
                    t[0].MinSP1aSP2, t[1].MinSP1aSP2, t[2].MinSP1aSP2,
                    t[3].MinSP1aSP2, t[4].MinSP1aSP2, t[5].MinSP1aSP2,
                    c.TALARMA, c.TMAX, c.TMIN,
                    t[0].MAN0, t[1].MAN0, t[2].MAN0, t[3].MAN0, t[4].MAN0, t[5].MAN0,
                    t[0].MAN1, t[1].MAN1, t[2].MAN1, t[3].MAN1, t[4].MAN1, t[5].MAN1,
                    t[0].MCREF, t[1].MCREF, t[2].MCREF, t[3].MCREF, t[4].MCREF, t[5].MCREF,
                    c.TMC,
                    t[0].Kc, t[1].Kc, t[2].Kc, t[3].Kc, t[4].Kc, t[5].Kc,
                    t[0].Td, t[1].Td, t[2].Td, t[3].Td, t[4].Td, t[5].Td,
                    t[0].Ti, t[1].Ti, t[2].Ti, t[3].Ti, t[4].Ti, t[5].Ti);
    // clang-format on
}

// Reads `stream` pass by pass with FMT_IN into `record`: a short file fills the
// fields it reaches, a long one is read again from the first field. A file
// with text that is not a number, a value that is not finite, or a read error
// is damaged: then `record` is left as it was and the error says why.
ui::Result<void> ReadSettings(std::FILE* stream, ConfigRecord& record);

// The text of the settings file for `record` (FMT_OUT).
std::string FormatSettings(const ConfigRecord& record);
