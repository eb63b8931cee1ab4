#pragma once

// The process data by name, for the scenario runner's expectations.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

// Float fields stay float, so that a comparison can take their precision.
using DataValue = std::variant<int, float, double, std::string>;

// The value of `name` (for example "KcT1", "TS05", "STATUST3"), or empty when
// the program has no such name.
std::optional<DataValue> LookupProcessData(std::string_view name);
