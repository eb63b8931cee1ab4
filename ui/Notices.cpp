/*
 * Keeps at most one text per kind of notice and draws them joined on one text control. Setting or
 * clearing changes the held texts first and then redraws through Show, which does nothing until
 * ShowNoticesOn has found the control on a loaded panel. Texts set before then are kept and appear
 * once that panel loads.
 */
#include "ui/Notices.h"

#include <array>
#include <optional>

#include "ui/Engine.h"

namespace ui {
namespace {

// Must cover every value of Notice: the values index the array, and at() throws past its end.
constexpr std::size_t kNotices = 3;

struct Board {
    std::array<std::optional<std::string>, kNotices> texts;
    std::string line;  // the constant of the control
    int panel = 0;     // where the control was found; 0: not loaded yet
    int control = 0;
};

Board& TheBoard() {
    static Board board;
    return board;
}

std::size_t Index(Notice which) { return static_cast<std::size_t>(which); }

void Show() {
    Board& b = TheBoard();
    if (b.panel == 0) return;
    const std::string text = NoticeText();
    SetCtrlVal(b.panel, b.control, text);
    // Clearing the last notice leaves an empty text, which also ends the alert look.
    SetCtrlAttribute(b.panel, b.control, ATTR_ALERT, text.empty() ? 0 : 1);
}

}  // namespace

void SetNotice(Notice which, std::string text) {
    std::optional<std::string>& held = TheBoard().texts.at(Index(which));
    if (held == text) return;  // said on every beep or save: no redraw
    held = std::move(text);
    Show();
}

void ClearNotice(Notice which) {
    std::optional<std::string>& held = TheBoard().texts.at(Index(which));
    if (!held) return;
    held.reset();
    Show();
}

void SetNoticeLine(std::string constant) {
    Board& b = TheBoard();
    b.line = std::move(constant);
    // Forgets the old control first, so a name that no loaded panel holds leaves nothing to draw
    // on.
    b.panel = 0;
    for (const auto& p : Engine::Get().Panels()) ShowNoticesOn(*p);
}

std::string NoticeText() {
    std::string text;
    for (const auto& held : TheBoard().texts) {
        if (!held) continue;
        if (!text.empty()) text += '\n';
        text += *held;
    }
    return text;
}

std::string NoticeOf(Notice which) { return TheBoard().texts.at(Index(which)).value_or(""); }

void ShowNoticesOn(Panel& loaded) {
    Board& b = TheBoard();
    if (b.line.empty()) return;
    const Control* c = loaded.FindByConstant(b.line);
    if (c == nullptr || c->def->kind != ControlKind::Text) return;
    b.panel = loaded.handle;
    b.control = c->def->number;
    Show();
}

void DropNotices() {
    Board& b = TheBoard();
    // The control's name stays, so the next panel loaded with it is found again.
    b.texts = {};
    b.panel = 0;
}

}  // namespace ui
