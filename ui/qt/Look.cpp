/*
 * Holds the colours, fonts and application-wide style that the widgets draw with. Apply sets the
 * style, font, palette and style sheet on the application; Sized then starts from that application
 * font, so Apply has to run before fonts are made with it. Fit shrinks such a font to the room a
 * label has.
 */
#include "ui/qt/Look.h"

#include <algorithm>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPalette>
#include <QStyleFactory>

namespace ui::qt {

// The four panel colours are matched first, so "red" gives this display's red and not Qt's own.
// Other names go to QColor, and one it does not know lights green.
QColor Look::LampOn(std::string_view name) {
    if (name == "red") return {0xd8, 0x2a, 0x22};
    if (name == "amber") return {0xf0, 0xa5, 0x00};
    if (name == "green") return {0x2e, 0xb0, 0x4c};
    if (name == "blue") return {0x1e, 0x64, 0xd0};
    // A string_view need not end in a null character, so its size is passed along.
    const QColor named(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    return named.isValid() ? named : QColor(0x2e, 0xb0, 0x4c);
}

// Sizes are in pixels, like the panel file's rectangles, so text keeps its proportion to them
// whatever the screen's DPI. Anything below 8 becomes 8.
QFont Look::Sized(int pixels, bool bold) {
    QFont font = QApplication::font();
    font.setPixelSize(std::max(8, pixels));
    font.setBold(bold);
    return font;
}

QFont Look::Fixed(int pixels) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(std::max(8, pixels));
    return font;
}

// Tries one pixel less at a time. From 13 with a smallest of 9 it measures 13, 12, 11 and 10, then
// settles on 9 unmeasured, so a long text can still be wider than the room. A font that starts
// below the smallest size is raised to it.
QFont Look::Fit(QFont font, const QString& text, int width, int smallest) {
    // pixelSize() is -1 for a font set in points; 13 is also the size Apply gives the application
    // font.
    int pixels = font.pixelSize() > 0 ? font.pixelSize() : 13;
    while (pixels > smallest) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(text) <= width) break;
        --pixels;
    }
    font.setPixelSize(std::max(pixels, smallest));
    return font;
}

void Look::Apply(QApplication& app) {
    // Fusion draws the same on every desktop, so the panel file's sizes hold.
    if (QStyle* style = QStyleFactory::create("Fusion")) app.setStyle(style);
    QFont font("DejaVu Sans");
    font.setPixelSize(13);
    app.setFont(font);

    QPalette p;
    p.setColor(QPalette::Window, Background());
    p.setColor(QPalette::WindowText, Text());
    p.setColor(QPalette::Base, FieldFill());
    p.setColor(QPalette::AlternateBase, FrameFill());
    p.setColor(QPalette::Text, Text());
    p.setColor(QPalette::Button, QColor(0xe8, 0xe8, 0xe5));
    p.setColor(QPalette::ButtonText, Text());
    p.setColor(QPalette::Highlight, Active());
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0xf8, 0xf8, 0xe8));
    p.setColor(QPalette::ToolTipText, Text());
    // Setting a role without a group fills every group, so the disabled colours must come after
    // the plain ones or they would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, DimmedText());
    // Disabled fields and buttons take the window's colour and so recede into the panel.
    p.setColor(QPalette::Disabled, QPalette::Base, Background());
    p.setColor(QPalette::Disabled, QPalette::Button, Background());
    app.setPalette(p);

    // Entry fields keep Fusion's own frame and step arrows from the palette: a
    // style-sheet border would make the sheet draw the step buttons, as bars.
    app.setStyleSheet(QStringLiteral(R"(
QLabel[role="caption"] { color: #3a3a3a; }
QLabel[role="caption"]:disabled { color: #8c8c8a; }
QLabel[role="value"] { color: #1c1c1c; }
QLabel[role="value"]:disabled { color: #8c8c8a; }
QDoubleSpinBox[indicator="true"] { background: transparent; border: none;
                                   border-bottom: 1px solid #b4b4b0; }
QPushButton { background: #e9e9e6; border: 1px solid #85857f; border-radius: 3px;
              padding: 2px 10px; }
QPushButton:hover { background: #f2f2ef; }
QPushButton:pressed { background: #c8c8c4; }
QPushButton:focus { border: 2px solid #34404c; }
QPushButton:disabled { color: #9a9a97; border: 1px solid #b8b8b4; background: #d4d4d1; }
QTableWidget { background: #f7f7f5; gridline-color: #c4c4c0; border: 1px solid #8e8e8a; }
QHeaderView::section { background: #e2e2df; color: #1c1c1c; border: none;
                       border-right: 1px solid #c4c4c0; border-bottom: 1px solid #a8a8a4;
                       padding: 0px 4px; font-weight: bold; }
QLineEdit[secret="true"] { background: #f3f3f1; border: 1px solid #8e8e8a; border-radius: 2px;
                           padding: 0px 2px; }
QLineEdit[secret="true"]:focus { border: 2px solid #34404c; }
QLineEdit[secret="true"]:disabled { background: #d0d0cd; color: #8c8c8a; border: 1px solid #b4b4b0; }
)"));
}

}  // namespace ui::qt
