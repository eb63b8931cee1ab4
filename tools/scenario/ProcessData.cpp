/*
 * Turns a name from a scenario into the current value of one field of the program's global
 * records. A name is either a plain word or a field name followed by a tank or sensor number;
 * Member splits the second form, and Setting, Sensor and Tank map the field part to a member.
 * LookupProcessData tries the plain names and then those three in turn, each answering empty for a
 * name it does not know. The result is a copy, so it does not follow later changes.
 */
#include "tools/scenario/ProcessData.h"

#include <charconv>
#include <cstring>

#include "core/Quelmara.h"

namespace {

// Splits "KcT3" into ("Kc", 3) for suffix "T" and 1..limit.
std::optional<std::pair<std::string_view, int>> Member(std::string_view name,
                                                       std::string_view suffix, int digits,
                                                       int limit) {
    // The name is cut from its end, so the field part may itself hold digits: "SP1T2" gives "SP1"
    // and 2. With an empty suffix and two digits, "TS05" gives "TS" and 5.
    const std::size_t tail = suffix.size() + static_cast<std::size_t>(digits);
    // `<=` also refuses a name with no field part, such as "T3".
    if (name.size() <= tail) return std::nullopt;
    const std::string_view base = name.substr(0, name.size() - tail);
    if (name.substr(base.size(), suffix.size()) != suffix) return std::nullopt;
    const std::string_view number = name.substr(name.size() - static_cast<std::size_t>(digits));
    int n = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
    // from_chars accepts a minus sign and may stop early, so the end pointer and the range are
    // both checked: "TS-1" reads as -1 and is refused, and so is "TS1x".
    if (ec != std::errc{} || end != number.data() + number.size() || n < 1 || n > limit)
        return std::nullopt;
    return std::pair{base, n};
}

std::optional<DataValue> Setting(std::string_view name) {
    if (name == "mxi") return Config.mxi;
    if (name == "TALARMA") return Config.TALARMA;
    if (name == "TMAX") return Config.TMAX;
    if (name == "TMIN") return Config.TMIN;
    if (name == "TMC") return Config.TMC;
    auto m = Member(name, "T", 1, kTanks);
    if (!m) return std::nullopt;
    const TankConfig& t = Config.Tank[static_cast<std::size_t>(m->second - 1)];
    const std::string_view f = m->first;
    if (f == "SP1") return t.SP1;
    if (f == "SP2") return t.SP2;
    if (f == "MinSP1") return t.MinSP1;
    if (f == "MinSP1aSP2") return t.MinSP1aSP2;
    if (f == "MAN0") return t.MAN0;
    if (f == "MAN1") return t.MAN1;
    if (f == "MCREF") return t.MCREF;
    if (f == "Kc") return t.Kc;
    if (f == "Td") return t.Td;
    if (f == "Ti") return t.Ti;
    return std::nullopt;
}

std::optional<DataValue> Sensor(std::string_view name) {
    auto m = Member(name, "", 2, kSensors);
    if (!m) return std::nullopt;
    const SensorRecord& s = Sensors[static_cast<std::size_t>(m->second - 1)];
    if (m->first == "TLS") return s.TLS;
    if (m->first == "ERS") return s.ERS;
    if (m->first == "TRS") return s.TRS;
    if (m->first == "TS") return s.TS;
    return std::nullopt;
}

std::optional<DataValue> Tank(std::string_view name) {
    auto m = Member(name, "T", 1, kTanks);
    if (!m) return std::nullopt;
    const TankRecord& r = Tanks[static_cast<std::size_t>(m->second - 1)];
    const ControllerState& c = r.Controller;
    const TreatmentState& t = r.Treatment;
    const std::string_view f = m->first;
    if (f == "Control") return c.Control;
    if (f == "SPR") return c.SPR;
    if (f == "MAN") return c.MAN;
    if (f == "Md") return c.Md;
    if (f == "Ta") return c.Ta;
    if (f == "ComATmin") return r.ComATmin;
    if (f == "ComATmax") return r.ComATmax;
    if (f == "SGraph") return r.SGraph;
    if (f == "Micro") return t.Micro;
    // The text sits in a fixed array; strnlen stops at the array's size if no terminator comes
    // before it.
    if (f == "STATUS")
        return std::string(t.STATUS.data(), strnlen(t.STATUS.data(), t.STATUS.size()));
    if (f == "TCOM") return t.TCOM;
    if (f == "TCOM2") return t.TCOM2;
    if (f == "TCOM3") return t.TCOM3;
    if (f == "TCOM4") return t.TCOM4;
    if (f == "SP1COM") return t.SP1COM;
    if (f == "SP1COM2") return t.SP1COM2;
    if (f == "SP1ASP2COM") return t.SP1ASP2COM;
    if (f == "TT") return t.TT;
    if (f == "HH") return t.HH;
    if (f == "MM") return t.MM;
    if (f == "SS") return t.SS;
    if (f == "HHH") return t.HHH;
    if (f == "MMM") return t.MMM;
    if (f == "SSS") return t.SSS;
    return std::nullopt;
}

}  // namespace

std::optional<DataValue> LookupProcessData(std::string_view name) {
    if (name == "contadortabla") return Table.contadortabla;
    if (name == "tomarlect") return Table.tomarlect;
    if (name == "printonoff") return Table.printonoff;
    if (name == "COM2") return Table.COM2;
    if (name == "PCTRLR") return Codes.PCTRLR;
    if (name == "PCALR") return Codes.PCALR;
    if (name == "PasswdInicio") return Codes.PasswdInicio;
    // These tests ask whether a value was found, not whether it is nonzero, so a setting of 0 is
    // returned. "SPRT2" is unknown to Setting and Sensor and reaches Tank.
    if (auto v = Setting(name)) return v;
    if (auto v = Sensor(name)) return v;
    return Tank(name);
}
