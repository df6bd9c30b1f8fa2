// The window's presentations of 1,000,000 rows of 10 columns from a SQLite file, with the
// record limit lifted, each run in a process of its own under the same display:
//   text    the TEXT presentation through the real view, to the painted box
//   anchor  the same work done plainly: a sqlite3_step loop making the box's bytes with the
//           same conversions, set into the same box with SetTextRaw at once (room allocated,
//           no change notices: the quickest way the box takes a text)
//   list    the LIST presentation, to the painted list
//   file    the FILE presentation of the same rows (SQL.TXT)
// Each run prints: seconds, kB above the baseline (peak resident memory during the run less the
// resident memory of the shown window before it), bytes of text, rows and a hash of what the
// box or the list holds. run_gui_bench.sh alternates the runs and prints the goals.
//
//   tarvolent_gui_bench --prepare DB ROWS
//   tarvolent_gui_bench DB MODE
#include <sqlite3.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/stc/stc.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "../common/bench_stats.h"
#include "../common/bench_window.h"
#include "../common/process_memory.h"
#include "frame/main_frame.h"
#include "session/brindlex_doc.h"
#include "view/brindlex_view.h"
#include "view/result_list.h"

namespace {

using bench::ResetPeak;
using bench::StatusKb;

class BenchApp final : public wxApp {
  public:
    bool OnInit() override { return true; }
};

void Pump() {
    for (int i = 0; i < 3; ++i) wxTheApp->Yield(true);
}

const char* const kStatement = "select * from t";

int Prepare(const std::string& file, long rows) {
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    const std::string sql =
        "create table t (c0 integer, c1 varchar(40), c2 double, c3 varchar(40), c4 integer, "
        "c5 varchar(40), c6 double, c7 varchar(40), c8 integer, c9 varchar(40));"
        "with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < " +
        std::to_string(rows) +
        ") insert into t select i, 'name ' || i, i * 0.5, 'a longer text value ' || i, i % 97, "
        "'x', i / 3.0, printf('%08d', i), -i, 'last column ' || (i % 1000) from n;";
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) std::fprintf(stderr, "%s\n", error ? error : "sqlite failed");
    sqlite3_free(error);
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 1;
}

// The box's bytes as the plain loop makes them: the header, the hyphens, the rows, LF ends.
std::string PlainText(const std::string& file, long& rows) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kStatement, -1, &stmt, nullptr);
    const int count = sqlite3_column_count(stmt);
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += sqlite3_column_name(stmt, i);
        text += '\t';
    }
    text += '\n';
    text.append(146, '-');
    text += '\n';
    rows = 0;
    char buffer[32];
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < count; ++i) {
            if (i > 0) text += '\t';
            switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER:
                    text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer,
                                                      sqlite3_column_int64(stmt, i))
                                            .ptr);
                    break;
                case SQLITE_FLOAT:
                    text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer,
                                                      sqlite3_column_double(stmt, i))
                                            .ptr);
                    break;
                case SQLITE_NULL:
                    text += "NULL";
                    break;
                default:
                    text.append(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
            }
        }
        text += '\n';
        ++rows;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return text;
}

int Present(const std::string& file, const std::string& mode) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tarvolent-gui-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    int status = 0;
    {
        CBrindlexDoc doc;
        CMainFrame* frame = bench::OpenBenchWindow(doc, file, dir);
        if (frame == nullptr) return 1;
        CBrindlexView* view = frame->GetActiveView();
        const int device = mode == "list" ? 1 : mode == "file" ? 3 : 2;
        frame->outputDevice = device;
        view->ShowOutputDevice(device);
        view->SetMaxRecords(-1);  // no record limit
        Pump();
        const long baseline = StatusKb("VmRSS:");
        ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        long rows = 0;
        double floorSeconds = 0;
        if (mode == "anchor") {
            wxStyledTextCtrl* box = view->ResultText();
            std::string text = PlainText(file, rows);
            const auto set = std::chrono::steady_clock::now();
            // The quickest way the box takes a text: room for it at once, no change notices
            // (each would copy the text again into a notice), then the bytes in one call.
            box->SetModEventMask(0);
            box->Allocate(static_cast<int>(text.size() + 1));
            box->SetTextRaw(text.c_str());
            box->Update();
            Pump();
            floorSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - set).count();
        } else {
            rows = view->RunQuery(kStatement);
            view->UpdateData(false);
            (mode == "list" ? static_cast<wxWindow*>(view->ResultList())
                            : static_cast<wxWindow*>(view->ResultText()))
                ->Update();
            Pump();
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long above = StatusKb("VmHWM:") - baseline;
        // What is shown, for the comparison of outputs (after the figures: it costs memory).
        bench::OutputHash hash;
        unsigned long long textBytes = 0;
        if (mode == "list") {
            CResultList* list = view->ResultList();
            for (long r = 0; r < list->RowCount(); ++r) {
                for (int c = 0; c < list->GetColumnCount(); ++c) {
                    const auto cell = list->CellText(r, c);
                    hash.Add(cell.data(), cell.size());
                    hash.Add("\t", 1);
                }
            }
            textBytes = hash.bytes - static_cast<unsigned long long>(rows) * 10;
        } else if (mode == "file") {
            textBytes = std::filesystem::file_size(dir / "SQL.TXT");
        } else {
            wxCharBuffer shown = view->ResultText()->GetTextRaw();
            hash.Add(shown.data(), shown.length());
            textBytes = mode == "text" ? view->ResultString().size() : shown.length();
        }
        std::printf("%.4f %ld %llu %ld %llu %.4f\n", seconds, above, textBytes, rows, hash.value,
                    floorSeconds);
        std::fflush(stdout);
        frame->Destroy();
        Pump();
        doc.Disconnect();
    }
    std::filesystem::remove_all(dir);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--prepare") == 0) {
        return Prepare(argv[2], std::atol(argv[3]));
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s --prepare DB ROWS | DB text|anchor|list|file\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1], mode = argv[2];
    int one = 1;
    char* args[] = {argv[0], nullptr};
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(one, args) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 2;
    }
    const int status = Present(file, mode);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
