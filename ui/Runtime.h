#pragma once

// The panel run-time: the only way the system reaches its panels, its timers,
// the clock, the printer, the beeper, table images and message popups.
// Every call returns a negative number on failure and 0 (or a handle) on success.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

inline constexpr int EVENT_COMMIT = 1;
inline constexpr int EVENT_TIMER_TICK = 15;

inline constexpr int ATTR_DIMMED = 500;
inline constexpr int ATTR_INTERVAL = 1270;
// Our own: a control that must stand out (int 0/1), drawn in alarm colours.
inline constexpr int ATTR_ALERT = 20001;
// Our own: a panel is shown (int 0/1).
inline constexpr int ATTR_VISIBLE = 20002;

inline constexpr int VAL_DOUBLE = 4;  // data type code of PlotStripChart

// Error codes returned by the calls below.
inline constexpr int kErrPanelFile = -1;     // panel file missing or damaged
inline constexpr int kErrNoResource = -2;    // no panel with that resource number
inline constexpr int kErrBadPanel = -3;      // not a loaded panel handle
inline constexpr int kErrBadControl = -4;    // no such control on the panel
inline constexpr int kErrWrongType = -5;     // value type does not fit the control
inline constexpr int kErrBadAttribute = -6;  // attribute not supported for the control
inline constexpr int kErrBadArgument = -7;   // out-of-range cell, bad point count, ...
inline constexpr int kErrService = -8;       // a service (image writer) failed

// Opaque callback data; the system's callbacks never use it.
struct CallbackData;

using Callback = int (*)(int panel, int control, int event, CallbackData* callbackData,
                         int eventData1, int eventData2);

struct Point {
    int x = 0;  // column, from 1
    int y = 0;  // row, from 1
};

Point MakePoint(int column, int row);

int LoadPanel(int parent, std::string_view file, int resource);
int DisplayPanel(int panel);
int HidePanel(int panel);
// ATTR_VISIBLE only.
int GetPanelAttribute(int panel, int attribute, int& value);

// Runs the event loop until QuitUserInterface is called; returns once the
// callback that asked has returned.
int RunUserInterface();
int QuitUserInterface(int code);

int GetCtrlVal(int panel, int control, int& value);
int GetCtrlVal(int panel, int control, float& value);
int GetCtrlVal(int panel, int control, double& value);
int GetCtrlVal(int panel, int control, std::string& value);

// Writing never runs the control's callback.
int SetCtrlVal(int panel, int control, int value);
int SetCtrlVal(int panel, int control, double value);
int SetCtrlVal(int panel, int control, std::string_view text);
int SetCtrlVal(int panel, int control, const char* text);

// ATTR_DIMMED and ATTR_ALERT (int 0/1) on any control; ATTR_INTERVAL (seconds)
// on timers.
int SetCtrlAttribute(int panel, int control, int attribute, int value);
int SetCtrlAttribute(int panel, int control, int attribute, double value);
int GetCtrlAttribute(int panel, int control, int attribute, int& value);
int GetCtrlAttribute(int panel, int control, int attribute, double& value);

int SetTableCellVal(int panel, int control, Point cell, std::string_view text);
int GetTableCellVal(int panel, int control, Point cell, std::string& text);

// Adds one point to each trace from `count` values of `dataType` (VAL_DOUBLE).
int PlotStripChart(int panel, int control, const double* values, int count, int start, int skip,
                   int dataType);

int MessagePopup(std::string_view title, std::string_view message);

// The print attribute that opens a print group when set to 0; set back to 1,
// the group becomes one print job.
inline constexpr int kPrintAttrGroup = 1310;
int SetPrintAttributeEx(int attribute, int value);
int PrintTextBuffer(std::string_view text, std::string_view outputFile);

void SystemBeep();

// Writes the control's image (with its label when includeLabel is 1) as BMP.
int SaveCtrlDisplayToFile(int panel, int control, int includeLabel, int height, int width,
                          std::string_view path);
// Our own: writes the image of a table control as SaveCtrlDisplayToFile does,
// but drawn holding `cells` (row-major; the cells after them blank) instead of
// its own: a table kept to be written later. Neither makes the folder, picks
// another name or says anything on the console: the caller does.
int SaveTableImageToFile(int panel, int control, int includeLabel,
                         const std::vector<std::string>& cells, std::string_view path);
// Why the last image could not be written.
std::string ImageFailure();

// The run-time's clock: the system never reads the wall clock itself.
std::time_t CurrentTime();
// The run-time's monotonic clock, in microseconds: for spans of time, which a
// step of the wall clock must not stretch or shrink.
std::int64_t MonotonicTime();
// localtime of `t`, formatted as asctime does: "Sat Jan  5 09:03:07 2008\n".
std::string AscTime(std::time_t t);

}  // namespace ui
