#include "ui/TomlFields.h"

#include <algorithm>

namespace ui {

std::string TomlAt(const std::string& path, const toml::source_position& at) {
    return path + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": ";
}

Result<toml::table> ParseToml(std::string_view text, const std::string& path) {
    try {
        return toml::parse(text, std::string_view(path));
    } catch (const toml::parse_error& e) {
        return Error{TomlAt(path, e.source().begin) + std::string(e.description())};
    }
}

void TomlFaults::Add(const toml::source_position& at, std::string text) {
    faults_.push_back(Fault{at, std::move(text)});
}

Error TomlFaults::ToError() const {
    std::vector<Fault> sorted = faults_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Fault& a, const Fault& b) {
        return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column;
    });
    std::string message;
    for (const Fault& f : sorted)
        message += (message.empty() ? "" : "\n") + TomlAt(path_, f.at) + f.text;
    return Error{message};
}

std::string TomlFields::PathOf(std::string_view key) const {
    return (path_.empty() ? "" : path_ + ".") + std::string(key);
}

std::string TomlFields::Quoted(std::string_view key) const { return "'" + PathOf(key) + "'"; }

void TomlFields::Keys(std::initializer_list<std::span<const std::string_view>> allowed) {
    for (auto&& [key, node] : table_) {
        bool ok = false;
        for (auto list : allowed)
            ok = ok || std::find(list.begin(), list.end(), key.str()) != list.end();
        if (!ok)
            Fail(key.source().begin,
                 "unknown key " + Quoted(key.str()) + (what_.empty() ? "" : " in " + what_));
    }
}

const toml::node* TomlFields::Lookup(std::string_view key, bool required) {
    const toml::node* n = table_.get(key);
    if (n == nullptr && required)
        Fail("missing field " + Quoted(key) + (what_.empty() ? "" : " in " + what_));
    return n;
}

void TomlFields::WrongType(const toml::node& n, std::string_view key, std::string_view type) {
    Fail(n, Quoted(key) + " must be " + std::string(type));
}

std::optional<std::string> TomlFields::Text(std::string_view key, bool required) {
    const toml::node* n = Lookup(key, required);
    if (n == nullptr) return std::nullopt;
    if (auto v = n->value<std::string>()) return *v;
    WrongType(*n, key, "a text");
    return std::nullopt;
}

std::optional<long long> TomlFields::Int(std::string_view key, bool required) {
    const toml::node* n = Lookup(key, required);
    if (n == nullptr) return std::nullopt;
    if (n->is_integer()) return n->as_integer()->get();
    WrongType(*n, key, "an integer");
    return std::nullopt;
}

std::optional<double> TomlFields::Real(std::string_view key) {
    const toml::node* n = Lookup(key, false);
    if (n == nullptr) return std::nullopt;
    if (n->is_integer()) return static_cast<double>(n->as_integer()->get());
    if (n->is_floating_point()) return n->as_floating_point()->get();
    WrongType(*n, key, "a number");
    return std::nullopt;
}

std::optional<bool> TomlFields::Bool(std::string_view key) {
    const toml::node* n = Lookup(key, false);
    if (n == nullptr) return std::nullopt;
    if (n->is_boolean()) return n->as_boolean()->get();
    WrongType(*n, key, "true or false");
    return std::nullopt;
}

std::optional<TomlFields> TomlFields::Table(std::string_view key) {
    const toml::node* n = Lookup(key, false);
    if (n == nullptr) return std::nullopt;
    if (n->is_table()) return TomlFields(*n->as_table(), faults_, {}, PathOf(key));
    WrongType(*n, key, "a table");
    return std::nullopt;
}

const toml::array* TomlFields::Array(std::string_view key) {
    const toml::node* n = Lookup(key, false);
    if (n == nullptr) return nullptr;
    if (n->is_array()) return n->as_array();
    WrongType(*n, key, "an array");
    return nullptr;
}

}  // namespace ui
