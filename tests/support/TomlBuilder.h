#pragma once

// Sound TOML files for tests (panel files, link settings), built from tables,
// arrays of tables and keys with typed values, so that a test names only what
// it is about. A damaged file stays literal text in its test: there the text
// itself is the point.

#include <toml++/toml.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

namespace testing_support {

class TomlBuilder {
public:
    TomlBuilder() = default;
    TomlBuilder(const TomlBuilder&) = delete;
    TomlBuilder& operator=(const TomlBuilder&) = delete;

    // [path]: the keys set next go to this table, made when it is not there.
    TomlBuilder& Table(std::string_view path) {
        std::string_view key;
        current_ = &Below(Parent(path, key), key);
        return *this;
    }
    // [[path]]: a new table at the end of the array of tables `path`.
    TomlBuilder& Append(std::string_view path) {
        std::string_view key;
        toml::table& parent = Parent(path, key);
        if (parent.get(key) == nullptr) parent.insert(key, toml::array{});
        toml::array& tables = *parent.get(key)->as_array();
        tables.push_back(toml::table{});
        current_ = tables.back().as_table();
        return *this;
    }
    // The keys set next go to the top of the file.
    TomlBuilder& Top() {
        current_ = &root_;
        return *this;
    }
    // key = value: a text, an integer, a float, a boolean or a toml::array.
    template <typename T>
    TomlBuilder& Set(std::string_view key, T&& value) {
        current_->insert_or_assign(key, std::forward<T>(value));
        return *this;
    }

    std::string Text() const {
        std::ostringstream out;
        out << toml::toml_formatter(
                   root_, toml::toml_formatter::default_flags & ~toml::format_flags::indentation)
            << "\n";
        return out.str();
    }
    // Writes the text to `file` and returns its path.
    std::string Write(const std::filesystem::path& file) const {
        std::ofstream(file, std::ios::binary) << Text();
        return file.string();
    }

private:
    // The table that holds the last key of `path`, which goes to `last`.
    toml::table& Parent(std::string_view path, std::string_view& last) {
        toml::table* t = &root_;
        for (std::size_t dot; (dot = path.find('.')) != std::string_view::npos;
             path.remove_prefix(dot + 1))
            t = &Below(*t, path.substr(0, dot));
        last = path;
        return *t;
    }
    // The table `key` of `t`, or the last one of its array of tables.
    static toml::table& Below(toml::table& t, std::string_view key) {
        if (t.get(key) == nullptr) t.insert(key, toml::table{});
        toml::node& n = *t.get(key);
        return n.is_array() ? *n.as_array()->back().as_table() : *n.as_table();
    }

    toml::table root_;
    toml::table* current_ = &root_;
};

// [[panel]] with the fields every panel has.
inline TomlBuilder& AddPanel(TomlBuilder& toml, std::string_view constant, int resource,
                             std::string_view title, int width, int height) {
    return toml.Append("panel")
        .Set("constant", constant)
        .Set("resource", resource)
        .Set("title", title)
        .Set("width", width)
        .Set("height", height);
}

// [[panel.control]] on the panel added last, with the fields every control has.
inline TomlBuilder& AddControl(TomlBuilder& toml, std::string_view constant, int number,
                               std::string_view kind, std::string_view type, int x = 0, int y = 0,
                               int width = 0, int height = 0) {
    return toml.Append("panel.control")
        .Set("constant", constant)
        .Set("number", number)
        .Set("kind", kind)
        .Set("type", type)
        .Set("x", x)
        .Set("y", y)
        .Set("width", width)
        .Set("height", height);
}

}  // namespace testing_support
