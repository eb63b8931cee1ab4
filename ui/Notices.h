#pragma once

// The run-time's notice board: failures the operator must see although nobody
// reads the console (a print job kept as a PDF, no sound output, a table image
// not written). They show together on one text control, one line each, in the
// alert look, while any holds. On the loop's thread only.

#include <string>

namespace ui {

struct Panel;

enum class Notice { Print, Sound, TableImage };

// Shows `text` on the main panel's notice line, in the alert look, until cleared.
// Several notices show together; setting one again replaces its text.
void SetNotice(Notice which, std::string text);
void ClearNotice(Notice which);

// The text control, by constant, that shows the notices: on whichever panel
// holds it, once that panel is loaded. Kept over Engine::Reset, as callbacks are.
void SetNoticeLine(std::string constant);

// What is shown: each notice set, one a line, in the order of `Notice`.
std::string NoticeText();
// The text of one notice; empty when it is not shown.
std::string NoticeOf(Notice which);

// For the engine: shows the notices on a panel just loaded, if it holds the
// line; drops every notice (a fresh run-time).
void ShowNoticesOn(Panel& loaded);
void DropNotices();

}  // namespace ui
