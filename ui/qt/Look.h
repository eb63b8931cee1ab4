#pragma once

// The operator display's look: calm neutral greys, dark text, colour only for
// state (lamps, switches that are on) and alarms.

#include <QColor>
#include <QFont>
#include <QString>
#include <string_view>

class QApplication;

namespace ui::qt {

class Look {
public:
    static void Apply(QApplication& app);

    static QColor Background() { return {0xd8, 0xd8, 0xd5}; }
    static QColor FrameFill() { return {0xe2, 0xe2, 0xdf}; }
    static QColor FrameLine() { return {0xa8, 0xa8, 0xa4}; }
    static QColor Text() { return {0x1c, 0x1c, 0x1c}; }
    static QColor DimmedText() { return {0x8c, 0x8c, 0x8a}; }
    static QColor FieldFill() { return {0xf3, 0xf3, 0xf1}; }
    static QColor Active() { return {0x34, 0x40, 0x4c}; }  // the set side of a switch
    static QColor LampOff() { return {0x9a, 0x9a, 0x98}; }
    // The lit colour of a lamp named in the panel file ("green", "red", "amber", "blue").
    static QColor LampOn(std::string_view name);

    // A font whose height fits a line of `pixels`.
    static QFont Sized(int pixels, bool bold = false);
    static QFont Fixed(int pixels);
    // `font` made smaller, down to `smallest` pixels, until `text` fits `width`.
    static QFont Fit(QFont font, const QString& text, int width, int smallest = 9);
};

}  // namespace ui::qt
