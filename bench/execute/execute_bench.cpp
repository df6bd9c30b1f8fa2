// Quick statements through Execute SQL in the real window: `select 1`, and the first 70 rows
// (the record limit) of a table of 1,000,000 rows, each sent as the menu sends the command.
// The same source builds against the program as it is and against an earlier build;
// run_execute_bench.sh alternates the two and compares them.
//
//   tarvolent_execute_bench --prepare DB ROWS
//   tarvolent_execute_bench DB ROUNDS
// A run prints: the median microseconds of one Execute of each statement, and a hash of what
// the window shows after each (the list's cells and the last report line).
#include <sqlite3.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/bench_stats.h"
#include "../common/bench_window.h"
#include "frame/main_frame.h"
#include "resources/command_table.h"
#include "session/brindlex_doc.h"
#include "view/brindlex_view.h"
#include "view/result_list.h"

namespace {

class BenchApp final : public wxApp {
  public:
    bool OnInit() override { return true; }
};

void Pump() {
    for (int i = 0; i < 3; ++i) wxTheApp->Yield(true);
}

int Prepare(const std::string& file, long rows) {
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    const std::string sql =
        "create table big (c0 integer, c1 varchar(40), c2 double, c3 varchar(40), c4 integer);"
        "with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < " +
        std::to_string(rows) +
        ") insert into big select i, 'name ' || i, i * 0.5, 'a longer text value ' || i, "
        "i % 97 from n;";
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) std::fprintf(stderr, "%s\n", error ? error : "sqlite failed");
    sqlite3_free(error);
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 1;
}

int Run(const std::string& file, int rounds) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tarvolent-execute-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    CBrindlexDoc doc;
    CMainFrame* frame = bench::OpenBenchWindow(doc, file, dir);
    if (frame == nullptr) return 1;
    CBrindlexView* view = frame->GetActiveView();
    Pump();

    const char* statements[2] = {"select 1", "select * from big"};
    std::vector<double> times[2];
    bench::OutputHash hash;
    for (int round = -3; round < rounds; ++round) {  // three rounds to warm up
        for (int s = 0; s < 2; ++s) {
            view->SqlEditor()->SetText(statements[s]);
            wxCommandEvent event(wxEVT_MENU, resources::ToWindowId(resources::ID_SQL_EXECUTE));
            event.SetEventObject(frame);
            const auto start = std::chrono::steady_clock::now();
            frame->ProcessWindowEvent(event);
            frame->Update();
            const auto end = std::chrono::steady_clock::now();
            if (round < 0) continue;
            times[s].push_back(std::chrono::duration<double, std::micro>(end - start).count());
            if (round == 0) {
                CResultList* list = view->ResultList();
                for (long r = 0; r < list->GetItemCount(); ++r) {
                    for (int c = 0; c < list->GetColumnCount(); ++c) {
                        hash.Add(list->GetItemText(r, c).utf8_string());
                        hash.Add("\xff", 1);
                    }
                }
                const wxString info = view->InfoBox()->GetValue();
                hash.Add(info.AfterLast('\n').utf8_string());
                hash.Add("\xff", 1);
            }
        }
    }
    std::printf("select1 %.1f first70 %.1f hash %016llx\n", bench::StatsOf(times[0]).median,
                bench::StatsOf(times[1]).median, hash.value);
    std::fflush(stdout);
    frame->Destroy();
    Pump();
    std::filesystem::remove_all(dir);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--prepare")
        return Prepare(argv[2], std::atol(argv[3]));
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s --prepare DB ROWS | DB ROUNDS\n", argv[0]);
        return 2;
    }
    wxApp::SetInstance(new BenchApp);
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv)) return 1;
    wxTheApp->CallOnInit();
    const int status = Run(argv[1], std::atoi(argv[2]));
    wxEntryCleanup();
    return status;
}
