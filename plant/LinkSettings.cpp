#include "plant/LinkSettings.h"

#include "plant/ThermalModel.h"
#include "ui/DataFile.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <optional>
#include <sstream>
#include <tuple>

namespace plant {
namespace {

// Reads the keys of one table, each at most once, and rejects any other key.
class TableReader {
public:
    TableReader(const toml::table& table, std::string source, std::string where)
        : table_(table), source_(std::move(source)), where_(std::move(where)) {}

    std::optional<ui::Error> Unknown(std::initializer_list<std::string_view> known) const {
        for (const auto& [key, node] : table_) {
            bool found = false;
            for (std::string_view k : known) found = found || key.str() == k;
            if (!found) return At(node, "unknown key \"" + std::string(key.str()) + "\"");
        }
        return std::nullopt;
    }

    void Text(std::string_view key, std::string& out, std::optional<ui::Error>& error) const {
        const toml::node* n = table_.get(key);
        if (n == nullptr || error) return;
        if (!n->is_string()) {
            error = At(*n, Name(key) + " must be a text in quotes");
            return;
        }
        out = n->as_string()->get();
    }

    void Integer(std::string_view key, std::int64_t lowest, std::int64_t highest, std::int64_t& out,
                 std::optional<ui::Error>& error) const {
        const toml::node* n = table_.get(key);
        if (n == nullptr || error) return;
        if (!n->is_integer()) {
            error = At(*n, Name(key) + " must be a whole number");
            return;
        }
        const std::int64_t v = n->as_integer()->get();
        if (v < lowest || v > highest) {
            error = At(*n, Name(key) + " must be from " + std::to_string(lowest) + " to " +
                               std::to_string(highest) + ", not " + std::to_string(v));
            return;
        }
        out = v;
    }

    template <typename Int>
    void Integer(std::string_view key, std::int64_t lowest, std::int64_t highest, Int& out,
                 std::optional<ui::Error>& error) const {
        std::int64_t v = out;
        Integer(key, lowest, highest, v, error);
        out = static_cast<Int>(v);
    }

    void Millis(std::string_view key, std::int64_t lowest, std::int64_t highest,
                std::chrono::milliseconds& out, std::optional<ui::Error>& error) const {
        std::int64_t v = out.count();
        Integer(key, lowest, highest, v, error);
        out = std::chrono::milliseconds(v);
    }

    void Real(std::string_view key, bool nonzero, double& out,
              std::optional<ui::Error>& error) const {
        const toml::node* n = table_.get(key);
        if (n == nullptr || error) return;
        if (!n->is_number()) {
            error = At(*n, Name(key) + " must be a number");
            return;
        }
        const double v = n->is_integer() ? static_cast<double>(n->as_integer()->get())
                                         : n->as_floating_point()->get();
        if (!std::isfinite(v) || (nonzero && v == 0.0)) {
            error = At(*n, Name(key) + (nonzero ? " must be a finite number other than 0"
                                                : " must be a finite number"));
            return;
        }
        out = v;
    }

    void Boolean(std::string_view key, bool& out, std::optional<ui::Error>& error) const {
        const toml::node* n = table_.get(key);
        if (n == nullptr || error) return;
        if (!n->is_boolean()) {
            error = At(*n, Name(key) + " must be true or false");
            return;
        }
        out = n->as_boolean()->get();
    }

    const toml::node* Node(std::string_view key) const { return table_.get(key); }

    std::optional<TableReader> Nested(std::string_view key, std::optional<ui::Error>& error) const {
        const toml::node* n = table_.get(key);
        if (n == nullptr || error) return std::nullopt;
        if (!n->is_table()) {
            error = At(*n, Name(key) + " must be a table");
            return std::nullopt;
        }
        return TableReader(*n->as_table(), source_, Name(key));
    }

    ui::Error At(const toml::node& n, const std::string& fault) const {
        return ui::Error{source_ + ":" + std::to_string(n.source().begin.line) + ": " + fault};
    }

    ui::Error Missing(std::string_view key) const {
        return ui::Error{source_ + ": " + Name(key) + " is missing"};
    }

    std::string Name(std::string_view key) const {
        return where_.empty() ? std::string(key) : where_ + "." + std::string(key);
    }

private:
    const toml::table& table_;
    std::string source_;
    std::string where_;
};

constexpr std::int64_t kLongestMillis = 3'600'000;

// The bounds and the fault code of the readings.
void ReadLimits(const TableReader& r, ModbusSettings& m, std::optional<ui::Error>& error) {
    for (auto [key, bound, at] : {std::tuple{"min", &m.reading_min, &m.reading_min_at},
                                  std::tuple{"max", &m.reading_max, &m.reading_max_at}}) {
        if (r.Node(key) == nullptr) continue;
        double v = 0.0;
        r.Real(key, false, v, error);
        if (!error) *bound = v;
        *at = r.At(*r.Node(key), r.Name(key)).message;
    }
    if (!error && m.reading_min && m.reading_max && !(*m.reading_min < *m.reading_max))
        error = r.At(*r.Node("max"), r.Name("max") + " must be more than " + r.Name("min"));
    r.Integer("fault_code", 0, 65535, m.fault_code, error);
}

// `limits`: the readings' block, which also takes their bounds and fault code.
std::optional<ui::Error> ReadBlock(const TableReader& parent, std::string_view key, int count,
                                   bool fixedTable, RegisterBlock& block,
                                   ModbusSettings* limits = nullptr) {
    std::optional<ui::Error> error;
    const std::optional<TableReader> r = parent.Nested(key, error);
    if (error || !r) return error;
    if (fixedTable) {
        error = r->Unknown({"address", "scale", "offset", "signed"});
    } else if (limits != nullptr) {
        error = r->Unknown(
            {"table", "address", "scale", "offset", "signed", "min", "max", "fault_code"});
    } else {
        error = r->Unknown({"table", "address", "scale", "offset", "signed"});
    }
    if (!fixedTable) {
        std::string table = TableName(block.table);
        r->Text("table", table, error);
        if (!error && table != "input" && table != "holding")
            error =
                r->At(*r->Node("table"), r->Name("table") + " must be \"input\" or \"holding\"");
        block.table = table == "holding" ? RegisterTable::Holding : RegisterTable::Input;
    }
    r->Integer("address", 0, 65536 - count, block.address, error);
    r->Real("scale", true, block.scale, error);
    r->Real("offset", false, block.offset, error);
    r->Boolean("signed", block.is_signed, error);
    if (limits != nullptr) ReadLimits(*r, *limits, error);
    return error;
}

bool Holds(const RegisterBlock& block, int count, int address) {
    return address >= block.address && address < block.address + count;
}

// Read after the blocks: the heartbeat must not overwrite an output or a reading.
std::optional<ui::Error> ReadHeartbeat(const TableReader& parent, ModbusSettings& m) {
    std::optional<ui::Error> error;
    const std::optional<TableReader> r = parent.Nested("heartbeat", error);
    if (error || !r) return error;
    error = r->Unknown({"address"});
    if (!error && r->Node("address") == nullptr) return r->Missing("address");
    int address = 0;
    r->Integer("address", 0, 65535, address, error);
    if (error) return error;
    const auto clash = [&](const RegisterBlock& block, int count, const char* what) {
        return r->At(*r->Node("address"), r->Name("address") + " " + std::to_string(address) +
                                              " is one of the " + what + " registers " +
                                              std::to_string(block.address) + ".." +
                                              std::to_string(block.address + count - 1));
    };
    if (Holds(m.outputs, kTankCount, address)) return clash(m.outputs, kTankCount, "outputs'");
    if (m.readings.table == RegisterTable::Holding && Holds(m.readings, kSensorCount, address))
        return clash(m.readings, kSensorCount, "readings'");
    m.heartbeat = address;
    return std::nullopt;
}

std::optional<ui::Error> ReadModbus(const TableReader& r, ModbusSettings& m) {
    std::optional<ui::Error> error =
        r.Unknown({"host", "port", "unit_id", "poll_period_ms", "connect_timeout_ms",
                   "response_timeout_ms", "reconnect_delay_min_ms", "reconnect_delay_max_ms",
                   "ride_through_ms", "readings", "outputs", "heartbeat"});
    if (!error && r.Node("host") == nullptr) error = r.Missing("host");
    r.Text("host", m.host, error);
    if (!error && m.host.empty()) error = r.At(*r.Node("host"), r.Name("host") + " is empty");
    r.Integer("port", 1, 65535, m.port, error);
    // 255 is the unit id of a TCP device that ignores it; 248..254 are reserved.
    r.Integer("unit_id", 0, 255, m.unit_id, error);
    if (!error && m.unit_id > 247 && m.unit_id < 255)
        error = r.At(*r.Node("unit_id"), r.Name("unit_id") + " must be from 0 to 247, or 255");
    r.Millis("poll_period_ms", 10, kLongestMillis, m.poll_period, error);
    r.Millis("connect_timeout_ms", 10, kLongestMillis, m.connect_timeout, error);
    r.Millis("response_timeout_ms", 10, kLongestMillis, m.response_timeout, error);
    r.Millis("reconnect_delay_min_ms", 10, kLongestMillis, m.reconnect_delay_min, error);
    r.Millis("reconnect_delay_max_ms", 10, kLongestMillis, m.reconnect_delay_max, error);
    // A cap left to its default lies no lower than the least wait given.
    if (r.Node("reconnect_delay_max_ms") == nullptr)
        m.reconnect_delay_max = std::max(m.reconnect_delay_max, m.reconnect_delay_min);
    if (!error && m.reconnect_delay_max < m.reconnect_delay_min)
        error = r.At(*r.Node("reconnect_delay_max_ms"),
                     r.Name("reconnect_delay_max_ms") + " is less than reconnect_delay_min_ms");
    if (r.Node("ride_through_ms") != nullptr) {
        std::chrono::milliseconds ride{0};
        r.Millis("ride_through_ms", 0, kLongestMillis, ride, error);
        if (!error) m.ride_through = ride;
    }
    if (!error) error = ReadBlock(r, "readings", kSensorCount, false, m.readings, &m);
    if (!error) error = ReadBlock(r, "outputs", kTankCount, true, m.outputs);
    if (!error) error = ReadHeartbeat(r, m);
    return error;
}

}  // namespace

namespace {

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

ui::Result<ReadingLimits> ReadingRange(const ModbusSettings& m, const ReadingLimits& raw) {
    const std::string span = Number(raw.min) + " to " + Number(raw.max);
    for (auto [bound, at] : {std::pair{m.reading_min, &m.reading_min_at},
                             std::pair{m.reading_max, &m.reading_max_at}}) {
        if (bound && !(*bound >= raw.min && *bound <= raw.max))
            return ui::Error{*at + " must be from " + span +
                             ", the raw-reading control's range, not " + Number(*bound)};
    }
    const ReadingLimits range{m.reading_min.value_or(raw.min), m.reading_max.value_or(raw.max),
                              m.fault_code};
    if (!(range.min < range.max)) {
        // Only one bound was given: the other is the control's.
        if (m.reading_min)
            return ui::Error{m.reading_min_at + " must be less than " + Number(raw.max) +
                             ", the raw-reading control's max"};
        return ui::Error{m.reading_max_at + " must be more than " + Number(raw.min) +
                         ", the raw-reading control's min"};
    }
    return range;
}

std::string ModbusSettings::Describe() const {
    const bool v6 = host.find(':') != std::string::npos;
    return "Modbus TCP " + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + " unit " +
           std::to_string(unit_id);
}

ui::Result<LinkSettings> ParseLinkSettings(std::string_view text, const std::string& source) {
    toml::table doc;
    try {
        doc = toml::parse(text, source);
    } catch (const toml::parse_error& e) {
        std::ostringstream message;
        message << source << ":" << e.source().begin.line << ":" << e.source().begin.column << ": "
                << e.description();
        return ui::Error{message.str()};
    }
    const TableReader top(doc, source, "");
    std::optional<ui::Error> error = top.Unknown({"link", "simulated", "modbus"});
    if (error) return *error;
    if (top.Node("link") == nullptr) return top.Missing("link");
    std::string kind;
    top.Text("link", kind, error);
    if (error) return *error;

    LinkSettings settings;
    if (kind == "simulated") {
        if (top.Node("modbus") != nullptr)
            return top.At(*top.Node("modbus"), "[modbus] given, but link is \"simulated\"");
        SimulatedSettings s;
        const std::optional<TableReader> r = top.Nested("simulated", error);
        if (r) {
            error = r->Unknown({"seed"});
            std::int64_t seed = 1;
            r->Integer("seed", 0, std::numeric_limits<std::int64_t>::max(), seed, error);
            s.seed = static_cast<std::uint64_t>(seed);
        }
        if (error) return *error;
        settings.link = s;
        return settings;
    }
    if (kind == "modbus") {
        if (top.Node("simulated") != nullptr)
            return top.At(*top.Node("simulated"), "[simulated] given, but link is \"modbus\"");
        const std::optional<TableReader> r = top.Nested("modbus", error);
        if (error) return *error;
        if (!r) return top.Missing("[modbus]");
        ModbusSettings m;
        error = ReadModbus(*r, m);
        if (error) return *error;
        settings.link = m;
        return settings;
    }
    return top.At(*top.Node("link"),
                  "link must be \"simulated\" or \"modbus\", not \"" + kind + "\"");
}

ui::Result<LinkSettings> LoadLinkSettings(const std::string& path) {
    // Many times what every key with a comment takes.
    constexpr std::size_t kLimit = std::size_t{256} * 1024;
    // Only no file at all means the simulated plant: a link to a share that is
    // not mounted is a file that cannot be read.
    const ui::Result<std::string> file = ui::ReadDataFile(path, kLimit);
    if (!file && ui::IsMissing(file.error())) return LinkSettings{SimulatedSettings{}};
    if (!file) return ui::Error{path + ": " + file.error().message};
    return ParseLinkSettings(file.value(), path);
}

}  // namespace plant
