#pragma once

// Reads the fields of TOML files (the panel file, the link settings): the type
// of each value, unknown and missing keys, and every fault found, each at its
// place in the file. What a value must mean beyond its type is the caller's.

#include <toml++/toml.h>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Result.h"

namespace ui {

// "FILE:LINE:COLUMN: ", the start of every message.
std::string TomlAt(const std::string& path, const toml::source_position& at);

// Parses a whole document; a file that is not TOML is said by its first syntax error.
Result<toml::table> ParseToml(std::string_view text, const std::string& path);

// The faults found in one file.
class TomlFaults {
public:
    explicit TomlFaults(std::string path) : path_(std::move(path)) {}

    void Add(const toml::source_position& at, std::string text);
    void Add(const toml::node& at, std::string text) { Add(at.source().begin, std::move(text)); }
    std::size_t Count() const { return faults_.size(); }
    bool Empty() const { return faults_.empty(); }
    // Every fault in file order, one a line, each as "FILE:LINE:COLUMN: fault".
    Error ToError() const;

private:
    struct Fault {
        toml::source_position at;
        std::string text;
    };
    std::string path_;
    std::vector<Fault> faults_;
};

// Reads the fields of one table, adding every fault to `faults`. A key is named
// in messages by its path from the top ('modbus.port', with `path` "modbus"),
// and, given `what`, with the kind of table it is in ("unknown key 'x' in panel").
// A value absent or at fault reads as nothing.
class TomlFields {
public:
    TomlFields(const toml::table& table, TomlFaults& faults, std::string what = {},
               std::string path = {})
        : table_(table),
          faults_(faults),
          what_(std::move(what)),
          path_(std::move(path)),
          first_(faults.Count()) {}

    int Line() const { return static_cast<int>(table_.source().begin.line); }
    // Whether this table has a fault so far.
    bool Failed() const { return faults_.Count() > first_; }
    const toml::node* Find(std::string_view key) const { return table_.get(key); }
    // The key as messages name it: "'modbus.port'".
    std::string Quoted(std::string_view key) const;

    // Every key not in one of the lists is a fault.
    void Keys(std::initializer_list<std::span<const std::string_view>> allowed);

    std::optional<std::string> Text(std::string_view key, bool required = false);
    std::optional<long long> Int(std::string_view key, bool required = false);
    // An integer or a floating-point value.
    std::optional<double> Real(std::string_view key);
    std::optional<bool> Bool(std::string_view key);
    // The fields of a table below this one, their keys named by their path.
    std::optional<TomlFields> Table(std::string_view key);

    template <typename T>
    std::vector<T> List(std::string_view key) {
        std::vector<T> out;
        const toml::array* a = Array(key);
        if (a == nullptr) return out;
        for (const toml::node& e : *a) {
            if (auto v = e.value<T>()) {
                out.push_back(*v);
            } else {
                Fail(e, "wrong element type in " + Quoted(key));
                break;
            }
        }
        return out;
    }

    void Fail(const toml::source_position& at, std::string text) {
        faults_.Add(at, std::move(text));
    }
    void Fail(const toml::node& at, std::string text) { faults_.Add(at, std::move(text)); }
    // A fault of the table as a whole.
    void Fail(std::string text) { faults_.Add(table_, std::move(text)); }

private:
    std::string PathOf(std::string_view key) const;
    const toml::array* Array(std::string_view key);
    // The key's node, or null after saying it is missing when `required`.
    const toml::node* Lookup(std::string_view key, bool required);
    void WrongType(const toml::node& n, std::string_view key, std::string_view type);

    const toml::table& table_;
    TomlFaults& faults_;
    std::string what_;
    std::string path_;
    std::size_t first_;
};

}  // namespace ui
