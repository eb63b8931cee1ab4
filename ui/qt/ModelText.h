#pragma once

// Texts of the model are bytes: UTF-8 from the panel file, Windows-1252 from
// the system (the report's degree sign is the byte 0xB0).

#include <QString>
#include <string_view>

namespace ui::qt {

QString FromWindows1252(std::string_view text);

// UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString FromModelText(std::string_view text);

// The text as a control shows it: without the closing line ends (the clock's
// and the table's time texts end with the newline of asctime).
QString DisplayText(std::string_view text);

}  // namespace ui::qt
