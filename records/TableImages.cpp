// The table images that could not be written yet, and the journal of every row
// that no written image holds. An image that fails is kept as the rows' text
// and written, in order and under its own name, as soon as it can be. The
// journal holds the same rows on disk, so that an end the program cannot catch
// (SIGKILL, a power cut) loses none of them: the next start writes them.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/Quelmara.h"
#include "records/Records.h"
#include "records/TableImages.h"
#include "ui/AtomicFile.h"
#include "ui/DataFile.h"
#include "ui/Notices.h"

using namespace ui;

namespace {

constexpr const char* kJournal = "Qmrows.txt";
constexpr std::size_t kJournalLimit = 16u << 20;
constexpr std::size_t kMostKept = 100;
constexpr std::time_t kRetrySeconds = 60;

struct KeptImage {
    std::string path;                // the name it would have had
    std::time_t time = 0;            // when it was saved
    std::vector<std::string> cells;  // its rows, row-major; the rows after them blank
    bool late = false;               // not written when it was saved
    int Rows() const { return static_cast<int>(cells.size()) / kTableColumns; }
};

std::deque<KeptImage> kept;
// The journal lines of the rows written since the last save.
std::vector<std::string> openLines;
std::string lastFailure;
std::time_t lastTry = 0;
bool journalFailed = false;
bool boundSaid = false;

// A cell's line end and tab would end the journal's line and field.
constexpr std::pair<char, char> kEscapes[] = {{'\\', '\\'}, {'\n', 'n'}, {'\t', 't'}, {'\r', 'r'}};

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        const auto* e = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                     [c](const auto& p) { return p.first == c; });
        if (e != std::end(kEscapes))
            out += {'\\', e->second};
        else
            out += c;
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char code = text[++i];
        const auto* e = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                     [code](const auto& p) { return p.second == code; });
        out += e != std::end(kEscapes) ? e->first : code;
    }
    return out;
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
        fields.push_back(line.substr(at, tab - at));
    fields.push_back(line.substr(at));
    return fields;
}

std::string RowLine(std::time_t t, const std::string* cells) {
    std::string line = "row\t" + std::to_string(static_cast<long long>(t));
    for (int c = 0; c < kTableColumns; ++c) line += "\t" + Escape(cells[c]);
    return line + "\n";
}

std::string Folder(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

int KeptRows() {
    int rows = 0;
    for (const KeptImage& image : kept) rows += image.Rows();
    return rows;
}

std::string Rows(int rows) { return std::to_string(rows) + (rows == 1 ? " row" : " rows"); }

// "3 table images (75 rows)"
std::string Count(std::size_t images, int rows) {
    return std::to_string(images) + (images == 1 ? " table image (" : " table images (") +
           Rows(rows) + ")";
}

void SayJournalFailed(const std::string& why) {
    if (!journalFailed)
        std::fprintf(stderr,
                     "%s could not be written: %s; the rows not yet in an image are lost if the "
                     "program is killed\n",
                     kJournal, why.c_str());
    journalFailed = true;
}

// The journal made to hold exactly the kept images and the open rows, or
// removed when there are none.
void SyncJournal() {
    if (kept.empty() && openLines.empty()) {
        if (::unlink(kJournal) != 0 && errno != ENOENT)
            return SayJournalFailed(std::strerror(errno));
        journalFailed = false;
        return;
    }
    std::string text;
    for (const KeptImage& image : kept) {
        text += "image\t" + Escape(image.path) + "\n";
        for (std::size_t at = 0; at < image.cells.size(); at += kTableColumns)
            text += RowLine(image.time, &image.cells[at]);
    }
    text += "table\n";
    for (const std::string& line : openLines) text += line;
    if (auto saved = ui::ReplaceFile(kJournal, text, 0644); !saved)
        return SayJournalFailed(saved.error().message);
    journalFailed = false;
}

void AppendToJournal(const std::string& line) {
    // After a row that could not be added, the journal is whole again only
    // when written anew.
    if (journalFailed) return SyncJournal();
    const int fd = ::open(kJournal, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    bool ok = fd >= 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // On the disk with each row: a power cut loses no row already written.
    ok = ok && ::fdatasync(fd) == 0;
    const std::string why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    if (!ok) return SayJournalFailed(why);
    journalFailed = false;
}

void ShowKept() {
    if (kept.empty()) {
        ClearNotice(Notice::TableImage);
        return;
    }
    std::string text = "Table images not written: " + Count(kept.size(), KeptRows()) +
                       " waiting for " + Folder(kept.front().path) + ": " + lastFailure;
    if (kept.size() >= kMostKept) text += "; no more can be kept";
    SetNotice(Notice::TableImage, text);
}

// Writes `image` in its folder, made if it is missing, under the first of its
// name and that name with "-2", "-3"... that is free. Sets lastFailure when it
// cannot.
bool WriteImage(const KeptImage& image) {
    namespace fs = std::filesystem;
    fs::path path{image.path};
    // The records are never the others' to change, whatever the umask.
    if (path.has_parent_path() && !MakeFolders(path.parent_path().string(), 0755)) {
        lastFailure = std::strerror(errno);
        return false;
    }
    // Two saves in one second must not replace the earlier image; a link at
    // the name, even one to nowhere, holds the name too.
    const fs::path stem = path.parent_path() / path.stem();
    const std::string ext = path.extension().string();
    std::error_code ec;
    auto taken = [&](const fs::path& p) { return fs::exists(fs::symlink_status(p, ec)); };
    for (int n = 2; taken(path) && n < 10000; ++n)
        path = fs::path(stem.string() + "-" + std::to_string(n) + ext);
    if (taken(path)) {
        lastFailure = "every name of that second is taken";
        return false;
    }
    if (SaveTableImageToFile(Panels.hTablePanel, TABLEPANEL_TABLE, 1, image.cells, path.string()) !=
        0) {
        lastFailure = ImageFailure();
        return false;
    }
    return true;
}

// Writes the kept images in order and stops at the first that fails. Returns
// whether any was written.
bool WriteKept() {
    lastTry = CurrentTime();
    bool wrote = false;
    while (!kept.empty()) {
        const KeptImage& image = kept.front();
        if (!WriteImage(image)) {
            kept.front().late = true;
            break;
        }
        if (image.late)
            std::fprintf(stderr, "Table image written late: %s (%s)\n", image.path.c_str(),
                         Rows(image.Rows()).c_str());
        kept.pop_front();
        wrote = true;
    }
    if (kept.size() < kMostKept) boundSaid = false;
    ShowKept();
    return wrote;
}

// Queues `image` behind the images already kept and writes what can be written.
void Save(KeptImage image) {
    if (kept.size() >= kMostKept && !WriteKept()) {
        std::fprintf(stderr, "Table image lost: %s (%s): %zu images already wait for %s\n",
                     image.path.c_str(), Rows(image.Rows()).c_str(), kept.size(),
                     Folder(image.path).c_str());
        SyncJournal();
        return;
    }
    const std::string path = image.path;
    kept.push_back(std::move(image));
    WriteKept();
    // In order: whatever is still kept, the new image is too.
    if (!kept.empty()) {
        kept.back().late = true;
        std::fprintf(stderr,
                     "Table image could not be written: %s: %s; kept to be written later "
                     "(%zu waiting)\n",
                     path.c_str(), lastFailure.c_str(), kept.size());
        if (kept.size() >= kMostKept && !boundSaid) {
            std::fprintf(stderr,
                         "%zu table images wait for %s, the most that are kept: the next table "
                         "that cannot be written is lost\n",
                         kept.size(), Folder(path).c_str());
            boundSaid = true;
        }
    }
    SyncJournal();
}

// The rows of the table, up to the last that is not blank.
std::vector<std::string> TableCells() {
    std::vector<std::string> cells(static_cast<std::size_t>(kTableRows * kTableColumns));
    std::size_t used = 0;
    for (int row = 1; row <= kTableRows; ++row) {
        bool blank = true;
        for (int column = 1; column <= kTableColumns; ++column) {
            std::string& cell =
                cells[static_cast<std::size_t>((row - 1) * kTableColumns + column - 1)];
            GetTableCellVal(Panels.hTablePanel, TABLEPANEL_TABLE, MakePoint(column, row), cell);
            blank = blank && (cell.empty() || cell == " ");
        }
        if (!blank) used = static_cast<std::size_t>(row) * kTableColumns;
    }
    cells.resize(used);
    return cells;
}

}  // namespace

void JournalRow(int row) {
    std::string cells[kTableColumns];
    for (int column = 1; column <= kTableColumns; ++column)
        GetTableCellVal(Panels.hTablePanel, TABLEPANEL_TABLE, MakePoint(column, row),
                        cells[column - 1]);
    openLines.push_back(RowLine(CurrentTime(), cells));
    AppendToJournal(openLines.back());
}

void SaveTableImage(const std::string& path, std::time_t time) {
    KeptImage image{path, time, TableCells()};
    openLines.clear();
    Save(std::move(image));
}

void RetryTableImages() {
    if (kept.empty()) return;
    const std::time_t now = CurrentTime();
    if (now - lastTry < kRetrySeconds && now >= lastTry) return;
    if (WriteKept()) SyncJournal();
}

void TableImagesAtExit() {
    if (!kept.empty() && WriteKept()) SyncJournal();
    if (kept.empty()) return;
    const std::string folder = Folder(kept.front().path);
    const std::string count = Count(kept.size(), KeptRows());
    if (!journalFailed) {
        std::fprintf(stderr,
                     "%s could not be written to %s: %s; %s keeps them and the next start "
                     "writes them\n",
                     count.c_str(), folder.c_str(), lastFailure.c_str(), kJournal);
        return;
    }
    const std::string text =
        count + " lost: they could not be written to " + folder + ": " + lastFailure;
    std::fprintf(stderr, "%s\n", text.c_str());
    SetNotice(Notice::TableImage, text);
    MessagePopup("Table images lost", text);
}

void WriteJournalOfLastRun() {
    kept.clear();
    openLines.clear();
    lastFailure.clear();
    lastTry = 0;
    journalFailed = boundSaid = false;
    const Result<std::string> file = ReadDataFile(kJournal, kJournalLimit);
    if (!file && IsMissing(file.error())) return;
    // What cannot be read is kept aside for whoever can; this run keeps a
    // journal of its own.
    auto keepAside = [](const std::string& why) {
        const std::string aside = std::string(kJournal) + ".bad";
        std::fprintf(stderr, "%s %s; it is kept as %s\n", kJournal, why.c_str(), aside.c_str());
        std::rename(kJournal, aside.c_str());
    };
    if (!file) return keepAside("cannot be read (" + file.error().message + ")");
    const std::string& journal = file.value();
    KeptImage open;
    open.late = true;
    KeptImage* block = &open;
    int damaged = 0;
    std::size_t at = 0;
    for (std::size_t end; (end = journal.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::vector<std::string> f = Split(journal.substr(at, end - at));
        if (f[0] == "image" && f.size() == 2) {
            kept.push_back({Unescape(f[1]), 0, {}, true});
            block = &kept.back();  // a deque: it stays where it is
        } else if (f[0] == "table" && f.size() == 1) {
            block = &open;
        } else if (f[0] == "row" && f.size() == 2 + kTableColumns) {
            char* stop = nullptr;
            const long long t = std::strtoll(f[1].c_str(), &stop, 10);
            if (f[1].empty() || *stop != '\0' || block->Rows() == kTableRows) {
                ++damaged;
                continue;
            }
            block->time = static_cast<std::time_t>(t);
            for (int c = 0; c < kTableColumns; ++c) block->cells.push_back(Unescape(f[2 + c]));
        } else {
            ++damaged;
        }
    }
    // A row cut short by the end of the program is no row.
    if (at < journal.size()) ++damaged;
    if (damaged > 0) keepAside("has " + std::to_string(damaged) + " damaged lines, left out");
    // The open table is named by the time of its last row, as its save would
    // have named it then.
    if (open.Rows() > 0) {
        open.path = TableImagePath(open.time);
        kept.push_back(std::move(open));
    }
    if (kept.empty()) {
        SyncJournal();
        return;
    }
    std::fprintf(stderr, "%s: %s of the last run not yet written; writing them first\n", kJournal,
                 Count(kept.size(), KeptRows()).c_str());
    WriteKept();
    SyncJournal();
}
