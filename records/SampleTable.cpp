#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/CNumericLocale.h"
#include "core/Quelmara.h"
#include "records/Printing.h"
#include "records/Records.h"
#include "records/TableImages.h"

using namespace ui;

namespace {

constexpr const char* kImageFolder = "c:/Respaldo de Tratamientos/";
// From here on the path holds the date and time only (the scan starts two
// characters before it, where there is neither blank nor colon).
constexpr std::size_t kNameScanStart = 26;
constexpr int kLastRow = kTableRows - 1;

// "----" in the field width of a one-value printf format ("    ----" for
// "%8.1f"): a sensor with no reading is never written as a number.
std::string NoValue(const char* format) {
    const char* percent = std::strchr(format, '%');
    if (percent == nullptr) return format;
    const char* p = percent + 1;
    bool left = false;
    for (; *p != '\0' && std::strchr("-+ #0", *p) != nullptr; ++p) left = left || *p == '-';
    std::size_t width = 0;
    for (; *p >= '0' && *p <= '9'; ++p) width = width * 10 + static_cast<std::size_t>(*p - '0');
    while (*p != '\0' && std::strchr(".0123456789lL", *p) != nullptr) ++p;
    if (*p != '\0') ++p;  // the conversion
    std::string field = "----";
    if (field.size() < width) field.insert(left ? field.size() : 0, width - field.size(), ' ');
    return std::string(format, percent) + field + p;
}

}  // namespace

std::string FormatReal(const char* format, double value) {
    if (std::isnan(value)) return NoValue(format);
    const CNumbers numbers;
    const int length = std::snprintf(nullptr, 0, format, value);
    std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
    if (length > 0) std::snprintf(text.data(), text.size() + 1, format, value);
    return text;
}

std::string StampTableTime() {
    std::time_t& slot = Table.HFT[static_cast<std::size_t>(Table.contadortabla)];
    slot = CurrentTime();
    return AscTime(slot);
}

std::string TableImagePath(std::time_t t) {
    std::string stamp = AscTime(t);
    if (!stamp.empty() && stamp.back() == '\n') stamp.pop_back();
    std::string path = kImageFolder + stamp + ".bmp";
    for (std::size_t i = kNameScanStart; i < path.size(); ++i) {
        if (path[i] == ' ') path[i] = '_';
        if (path[i] == ':') path[i] = '_';
    }
    return path;
}

void ImprimeValoresEnLaTabla() {
    const int row = Table.contadortabla + 1;
    const int panel = Panels.hTablePanel;
    SetTableCellVal(panel, TABLEPANEL_TABLE, MakePoint(1, row), StampTableTime());
    for (int k = 1; k <= kSensors; ++k) {
        const double ts = Sensors[static_cast<std::size_t>(k - 1)].TS;
        SetTableCellVal(panel, TABLEPANEL_TABLE, MakePoint(k + 1, row), FormatReal("%8.1f", ts));
    }
}

void AvanzaTabla() {
    JournalRow(Table.contadortabla + 1);
    if (Table.contadortabla != kLastRow)
        ++Table.contadortabla;
    else
        SalvaTabla();
}

void SalvaTabla() {
    const int c = Table.contadortabla;
    std::time_t& slot = Table.HFT[static_cast<std::size_t>(c)];
    slot = CurrentTime();
    // SaveTableImage makes the folder and keeps an earlier image of the same
    // name; an image that cannot be written now is kept and written later.
    // The table is blanked either way.
    SaveTableImage(TableImagePath(slot), slot);
    for (int row = 1; row <= kTableRows; ++row)
        for (int column = 1; column <= kTableColumns; ++column)
            SetTableCellVal(Panels.hTablePanel, TABLEPANEL_TABLE, MakePoint(column, row), " ");
    Table.contadortabla = 0;
}

void SaveTableAtExit() {
    // Rows 1 to contadortabla are the ones no image holds yet.
    if (Table.contadortabla > 0) SalvaTabla();
    TableImagesAtExit();
}
