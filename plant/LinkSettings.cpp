/*
 * Reads the settings text into a LinkSettings and gathers the faults of its values in one
 * TomlFaults, so that a single run names them all; text that is not TOML ends the work at once.
 * ParseLinkSettings picks the plant by 'link' and hands the [modbus] table to ReadModbus, which
 * reads both register blocks before the heartbeat. Integer, Millis and Real change a setting only
 * when its key is given and sound, so a default stands otherwise. ReadingRange runs later, when a
 * control's range is known, and needs the source and places kept while parsing.
 */
#include "plant/LinkSettings.h"

#include "plant/ThermalModel.h"
#include "ui/DataFile.h"
#include "ui/TomlFields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <tuple>

namespace plant {
namespace {

using ui::TomlFields;

// One hour, the upper bound of every duration in the file.
constexpr std::int64_t kLongestMillis = 3'600'000;

// A key has to stand in its table's list here as well as be read below, since a file with an
// unknown key is an error.
constexpr std::string_view kTopKeys[] = {"link", "simulated", "modbus"};
constexpr std::string_view kSimulatedKeys[] = {"seed"};
constexpr std::string_view kModbusKeys[] = {"host",
                                            "port",
                                            "unit_id",
                                            "poll_period_ms",
                                            "connect_timeout_ms",
                                            "response_timeout_ms",
                                            "reconnect_delay_min_ms",
                                            "reconnect_delay_max_ms",
                                            "ride_through_ms",
                                            "readings",
                                            "outputs",
                                            "heartbeat"};
constexpr std::string_view kBlockKeys[] = {"address", "scale", "offset", "signed"};
// Apart from the block keys because the outputs' table is fixed: ReadBlock leaves this list out
// for them.
constexpr std::string_view kTableKey[] = {"table"};
constexpr std::string_view kLimitKeys[] = {"min", "max", "fault_code"};
constexpr std::string_view kHeartbeatKeys[] = {"address"};

// A whole number from `lowest` to `highest`; nothing when absent or at fault.
std::optional<std::int64_t> Integer(TomlFields& r, std::string_view key, std::int64_t lowest,
                                    std::int64_t highest, bool required = false) {
    const std::optional<long long> v = r.Int(key, required);
    if (!v) return std::nullopt;
    if (*v < lowest || *v > highest) {
        r.Fail(*r.Find(key), r.Quoted(key) + " must be from " + std::to_string(lowest) + " to " +
                                 std::to_string(highest) + ", not " + std::to_string(*v));
        return std::nullopt;
    }
    return *v;
}

// Sets `out` from the key when it is given and sound; false after a fault.
template <typename Int>
bool Integer(TomlFields& r, std::string_view key, std::int64_t lowest, std::int64_t highest,
             Int& out) {
    // Four arguments pick the overload above. A call with an integer variable as the fifth comes
    // here, because Int& matches it better than a conversion to bool does; a bool variable would
    // go to the other overload and be taken for `required`.
    const std::optional<std::int64_t> v = Integer(r, key, lowest, highest);
    // The cast does not check, so the caller's range has to fit Int, as 0 to 65535 does for the
    // 16-bit fault code.
    if (v) out = static_cast<Int>(*v);
    // An absent key is sound. Without 'port' this is true and 502 stays; with port = 70000 it is
    // false, and 502 stays too.
    return v || r.Find(key) == nullptr;
}

bool Millis(TomlFields& r, std::string_view key, std::int64_t lowest, std::int64_t highest,
            std::chrono::milliseconds& out) {
    // Starts from the present value, so that an absent or faulty key writes the same duration
    // back.
    std::int64_t v = out.count();
    const bool sound = Integer(r, key, lowest, highest, v);
    out = std::chrono::milliseconds(v);
    return sound;
}

// Returns true for an absent key as well, so a caller that must tell "absent" from "given" has to
// ask Find first.
bool Real(TomlFields& r, std::string_view key, bool nonzero, double& out) {
    const std::optional<double> v = r.Real(key);
    if (!v) return r.Find(key) == nullptr;
    // TOML has inf and nan as floats, so a value of the right type can still be unusable.
    if (!std::isfinite(*v) || (nonzero && *v == 0.0)) {
        r.Fail(*r.Find(key), r.Quoted(key) + (nonzero ? " must be a finite number other than 0"
                                                      : " must be a finite number"));
        return false;
    }
    out = *v;
    return true;
}

// Copies plain numbers rather than keep the node: the parsed document is gone by the time
// ReadingRange reports a fault.
SettingPlace PlaceOf(const toml::node& n) {
    return {n.source().begin.line, n.source().begin.column};
}

// The bounds and the fault code of the readings.
void ReadLimits(TomlFields& r, ModbusSettings& m) {
    for (auto [key, bound, at] : {std::tuple{"min", &m.reading_min, &m.reading_min_at},
                                  std::tuple{"max", &m.reading_max, &m.reading_max_at}}) {
        // Real is true for an absent key, so without this skip a bound not given would be set to 0
        // and its place read through a null node.
        if (r.Find(key) == nullptr) continue;
        double v = 0.0;
        if (Real(r, key, false, v)) *bound = v;
        *at = PlaceOf(*r.Find(key));
    }
    // A bound at fault is not set.
    if (m.reading_min && m.reading_max && !(*m.reading_min < *m.reading_max))
        r.Fail(*r.Find("max"), r.Quoted("max") + " must be more than " + r.Quoted("min"));
    // The raw 16-bit word, so 0x8000 is given as 32768 even when the block is signed; a negative
    // number is refused.
    Integer(r, "fault_code", 0, 65535, m.fault_code);
}

// `limits`: the readings' block, which also takes their bounds and fault code.
// Returns whether the block's table and address are sound.
bool ReadBlock(TomlFields& parent, std::string_view key, int count, bool fixedTable,
               RegisterBlock& block, ModbusSettings* limits = nullptr) {
    std::optional<TomlFields> r = parent.Table(key);
    // Without the block its defaults hold and are sound; a key that is there but is no table is
    // not.
    if (!r) return parent.Find(key) == nullptr;
    if (fixedTable)
        r->Keys({kBlockKeys});
    else if (limits != nullptr)
        r->Keys({kBlockKeys, kTableKey, kLimitKeys});
    else
        r->Keys({kBlockKeys, kTableKey});
    bool sound = true;
    if (!fixedTable && r->Find("table") != nullptr) {
        const std::optional<std::string> table = r->Text("table");
        // An empty optional equals neither word, so a value that gave no text is unsound too; the
        // message below is for a text that is neither.
        sound = table == "input" || table == "holding";
        if (sound)
            block.table = table == "holding" ? RegisterTable::Holding : RegisterTable::Input;
        else if (table)
            r->Fail(*r->Find("table"), r->Quoted("table") + " must be \"input\" or \"holding\"");
    }
    // The last register must not pass 65535: twelve readings may start at 65524 at most, as 65524
    // + 12 - 1 = 65535. Integer stands before `sound` so that a bad table does not keep the
    // address from being checked.
    sound = Integer(*r, "address", 0, 65536 - count, block.address) && sound;
    // The results are dropped because the return value tells only where the block lies, which is
    // what the heartbeat check needs.
    Real(*r, "scale", true, block.scale);
    Real(*r, "offset", false, block.offset);
    if (const std::optional<bool> isSigned = r->Bool("signed")) block.is_signed = *isSigned;
    if (limits != nullptr) ReadLimits(*r, *limits);
    return sound;
}

// The end is exclusive: six outputs at address 0 hold 0 to 5, and 6 is free.
bool Holds(const RegisterBlock& block, int count, int address) {
    return address >= block.address && address < block.address + count;
}

// Read after the blocks: the heartbeat must not overwrite an output or a
// reading; `outputs` and `readings` tell whether those blocks were read soundly.
void ReadHeartbeat(TomlFields& parent, ModbusSettings& m, bool outputs, bool readings) {
    std::optional<TomlFields> r = parent.Table("heartbeat");
    if (!r) return;
    r->Keys({kHeartbeatKeys});
    // Required, as a heartbeat has no default address to fall back on.
    const std::optional<std::int64_t> address = Integer(*r, "address", 0, 65535, true);
    if (!address) return;
    const auto clash = [&](const RegisterBlock& block, int count, const char* what) {
        r->Fail(*r->Find("address"), r->Quoted("address") + " " + std::to_string(*address) +
                                         " is one of the " + what + " registers " +
                                         std::to_string(block.address) + ".." +
                                         std::to_string(block.address + count - 1));
    };
    const int at = static_cast<int>(*address);
    // A block that was not read soundly may still have its default address, and a clash with that
    // would be a fault the file does not contain. Readings count only in the holding table, since
    // input registers are numbered apart: with the default blocks address 8 is free, but with the
    // readings moved to holding registers at 0 it is S09's.
    if (outputs && Holds(m.outputs, kTankCount, at))
        clash(m.outputs, kTankCount, "outputs'");
    else if (readings && m.readings.table == RegisterTable::Holding &&
             Holds(m.readings, kSensorCount, at))
        clash(m.readings, kSensorCount, "readings'");
    else
        m.heartbeat = at;
}

void ReadModbus(TomlFields& r, ModbusSettings& m) {
    r.Keys({kModbusKeys});
    if (const std::optional<std::string> host = r.Text("host", true)) {
        if (host->empty()) r.Fail(*r.Find("host"), r.Quoted("host") + " is empty");
        m.host = *host;
    }
    Integer(r, "port", 1, 65535, m.port);
    // 255 is the unit id of a TCP device that ignores it; 248..254 are reserved.
    if (const std::optional<std::int64_t> unit = Integer(r, "unit_id", 0, 255)) {
        if (*unit > 247 && *unit < 255)
            r.Fail(*r.Find("unit_id"), r.Quoted("unit_id") + " must be from 0 to 247, or 255");
        m.unit_id = static_cast<int>(*unit);
    }
    Millis(r, "poll_period_ms", 10, kLongestMillis, m.poll_period);
    Millis(r, "connect_timeout_ms", 10, kLongestMillis, m.connect_timeout);
    Millis(r, "response_timeout_ms", 10, kLongestMillis, m.response_timeout);
    // Both results are kept so that the two delays are compared only if neither is at fault;
    // otherwise a default could be blamed for a value the file did not give.
    const bool least =
        Millis(r, "reconnect_delay_min_ms", 10, kLongestMillis, m.reconnect_delay_min);
    const bool cap = Millis(r, "reconnect_delay_max_ms", 10, kLongestMillis, m.reconnect_delay_max);
    // A cap left to its default lies no lower than the least wait given.
    if (r.Find("reconnect_delay_max_ms") == nullptr)
        m.reconnect_delay_max = std::max(m.reconnect_delay_max, m.reconnect_delay_min);
    // An absent cap was raised above, so the key is there whenever this holds. The least wait may
    // be the default: a cap of 300 alone is less than 500 and is refused.
    if (least && cap && m.reconnect_delay_max < m.reconnect_delay_min)
        r.Fail(*r.Find("reconnect_delay_max_ms"), r.Quoted("reconnect_delay_max_ms") +
                                                      " is less than " +
                                                      r.Quoted("reconnect_delay_min_ms"));
    // Asked first because absent and 0 differ: unset leaves the control's own time, while 0 is a
    // valid time of no hold at all.
    if (r.Find("ride_through_ms") != nullptr) {
        std::chrono::milliseconds ride{0};
        if (Millis(r, "ride_through_ms", 0, kLongestMillis, ride)) m.ride_through = ride;
    }
    const bool readings = ReadBlock(r, "readings", kSensorCount, false, m.readings, &m);
    const bool outputs = ReadBlock(r, "outputs", kTankCount, true, m.outputs);
    ReadHeartbeat(r, m, outputs, readings);
}

// Six significant digits without trailing zeros, so 0.1 is "0.1" and not "0.100000"; the longest
// such text fits the buffer.
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

// Called for each sensor with its own control's range. Expects settings that parsed without fault,
// so that two given bounds are already in order.
ui::Result<ReadingLimits> ReadingRange(const ModbusSettings& m, const ReadingLimits& raw) {
    ui::TomlFaults faults(m.source);
    const auto fail = [&faults](const SettingPlace& at, std::string_view key,
                                const std::string& text) {
        faults.Add(toml::source_position{at.line, at.column},
                   "'modbus.readings." + std::string(key) + "' " + text);
    };
    const std::string span = Number(raw.min) + " to " + Number(raw.max);
    for (auto [key, bound, at] : {std::tuple{"min", m.reading_min, &m.reading_min_at},
                                  std::tuple{"max", m.reading_max, &m.reading_max_at}}) {
        // Both ends are allowed: with a control from 0 to 250, a max of 250 passes and 300 is a
        // fault. The negated form also catches a comparison with NaN.
        if (bound && !(*bound >= raw.min && *bound <= raw.max))
            fail(*at, key,
                 "must be from " + span + ", the raw-reading control's range, not " +
                     Number(*bound));
    }
    // Past this point each given bound lies within the control's range, so only an empty range is
    // left to find.
    if (!faults.Empty()) return faults.ToError();
    const ReadingLimits range{m.reading_min.value_or(raw.min), m.reading_max.value_or(raw.max),
                              m.fault_code};
    // With a control from 0 to 250, min = 250 alone passes the check above but leaves 250 to 250,
    // which is empty.
    if (!(range.min < range.max)) {
        // Only one bound was given: the other is the control's.
        if (m.reading_min)
            fail(m.reading_min_at, "min",
                 "must be less than " + Number(raw.max) + ", the raw-reading control's max");
        else
            fail(m.reading_max_at, "max",
                 "must be more than " + Number(raw.min) + ", the raw-reading control's min");
        return faults.ToError();
    }
    return range;
}

std::string ModbusSettings::Describe() const {
    // A host with a colon is an IPv6 address, and the brackets keep its colons apart from the
    // port's.
    const bool v6 = host.find(':') != std::string::npos;
    return "Modbus TCP " + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + " unit " +
           std::to_string(unit_id);
}

ui::Result<LinkSettings> ParseLinkSettings(std::string_view text, const std::string& source) {
    const ui::Result<toml::table> doc = ui::ParseToml(text, source);
    if (!doc) return doc.error();
    ui::TomlFaults faults(source);
    TomlFields top(doc.value(), faults);
    top.Keys({kTopKeys});
    const std::optional<std::string> kind = top.Text("link", true);
    const toml::node* link = top.Find("link");
    LinkSettings settings;
    if (kind == "simulated") {
        // The other plant's table is a fault rather than ignored, so that a file cannot describe
        // one plant and link another.
        if (const toml::node* modbus = top.Find("modbus"))
            faults.Add(*modbus, "[modbus] given, but 'link' is \"simulated\"");
        SimulatedSettings s;
        if (std::optional<TomlFields> r = top.Table("simulated")) {
            r->Keys({kSimulatedKeys});
            // TOML integers are signed 64-bit, so the upper half of the seed's type cannot be
            // written in the file.
            Integer(*r, "seed", 0, std::numeric_limits<std::int64_t>::max(), s.seed);
        }
        settings.link = s;
    } else if (kind == "modbus") {
        if (const toml::node* simulated = top.Find("simulated"))
            faults.Add(*simulated, "[simulated] given, but 'link' is \"modbus\"");
        ModbusSettings m;
        m.source = source;
        if (std::optional<TomlFields> r = top.Table("modbus"))
            ReadModbus(*r, m);
        else if (top.Find("modbus") == nullptr)
            faults.Add(*link, "[modbus] is missing");
        settings.link = m;
    } else if (kind) {
        faults.Add(*link, "'link' must be \"simulated\" or \"modbus\", not \"" + *kind + "\"");
    }
    // Checked only after everything was read, so that the error lists all faults; settings filled
    // in part never get out.
    if (!faults.Empty()) return faults.ToError();
    return settings;
}

ui::Result<LinkSettings> LoadLinkSettings(const std::string& path) {
    // Many times what every key with a comment takes.
    constexpr std::size_t kLimit = std::size_t{256} * 1024;
    // Only no file at all means the simulated plant: a link to a share that is
    // not mounted is a file that cannot be read.
    const ui::Result<std::string> file = ui::ReadDataFile(path, kLimit);
    if (!file && ui::IsMissing(file.error())) return LinkSettings{SimulatedSettings{}};
    // A failed read has no line or column, so the path alone goes in front.
    if (!file) return ui::Error{path + ": " + file.error().message};
    return ParseLinkSettings(file.value(), path);
}

}  // namespace plant
