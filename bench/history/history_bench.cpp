// Loads query list files of 1,000, 10,000 and 100,000 entries (40 to 200 characters each) into
// the history list of the real main window and opens its drop-down, timing the load (file read,
// sort, list filled and repainted) and the time until the drop-down has shown. The anchor, in
// the same process and alternated with the 10,000-entry run, is the LIST presentation of 10,000
// rows of 10 columns through the real runner. Prints median, min and max of the runs and the
// peak memory of each, and checks that every entry and every row arrived.
// Run under a display: xvfb-run -a tarvolent_history_bench [runs]
#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../common/process_memory.h"
#include "files/query_list.h"
#include "frame/history_list.h"
#include "frame/main_frame.h"
#include "session/brindlex_doc.h"
#include "view/brindlex_view.h"
#include "view/result_list.h"

namespace {

using bench::PeakKb;
using bench::ResetPeak;

using Clock = std::chrono::steady_clock;

// main drives the toolkit itself: it makes the frame after CallOnInit and never enters the
// toolkit's main loop. OnInit therefore only reports success, and events are handled only when
// Pump or another call lets them through.
class BenchApp final : public wxApp {
  public:
    bool OnInit() override { return true; }
};

// Stands in for the main loop. One round may queue work for the next, such as a repaint after a
// size change, hence several rounds.
void Pump(int rounds = 3) {
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->Yield(true);
        // Besides delivering queued events, this deletes the windows that Destroy has put off,
        // which the end of main counts on.
        wxTheApp->ProcessPendingEvents();
    }
}

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Statements of 40 to 200 characters, as a history holds them.
std::vector<std::string> Statements(int count) {
    // The seed depends only on the count, so each run of the program loads the same entries for a
    // given size.
    std::mt19937 random(12345u + static_cast<unsigned>(count));
    std::uniform_int_distribution<int> length(40, 200);
    static const char* const starts[] = {"select ",      "SELECT ",      "update ",
                                         "insert into ", "delete from ", "Select "};
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The 6 must match the number of starts.
        std::string s = starts[random() % 6];
        // The table number makes every entry different, and the later cut cannot reach it: the
        // longest start (12) with "c99999" (6), ", name from t" (13) and a five-digit i (5) ends
        // at character 36, below the shortest length of 40.
        s += "c" + std::to_string(random() % 100000) + ", name from t" + std::to_string(i) +
             " where ";
        const std::size_t want = static_cast<std::size_t>(length(random));
        while (s.size() < want) s += "x = " + std::to_string(random() % 1000) + " and ";
        // The padding overshoots the wanted length, so the last condition is cut, often in the
        // middle of a word.
        s.resize(want);
        out.push_back(std::move(s));
    }
    return out;
}

// Needs at least one value before Median, Min or Max is called; main gives it five or more.
struct Figures {
    std::vector<double> values;
    void Add(double v) { values.push_back(v); }
    double Median() const {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        // Five values give the third in order, v[2]; six give the mean of v[2] and v[3].
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double Min() const { return *std::min_element(values.begin(), values.end()); }
    double Max() const { return *std::max_element(values.begin(), values.end()); }
};

// Takes times in seconds and peaks in MB; of the peaks only the median is printed.
void Print(const char* what, int n, const Figures& f, const Figures& peak) {
    std::printf("%-28s %7d   %8.3f %8.3f %8.3f   %8.1f\n", what, n, f.Median(), f.Min(), f.Max(),
                peak.Median());
    std::fflush(stdout);
}

// Times are in seconds. "both" runs on one clock from the start of the load to the end of the
// drop-down's last pump, so it is about load plus shown.
struct HistoryRun {
    double load = 0;
    double shown = 0;
    double both = 0;
    double peakMb = 0;
};

// One load and drop-down of the list file; false when an entry is missing or it never shows.
bool RunHistory(CMainFrame& frame, const std::string& path, std::size_t expected, HistoryRun& run) {
    CHistoryList* list = frame.HistoryList();
    // The previous run's entries go, and the emptied list is repainted, before the peak is reset
    // and the clock started, so neither counts in this run.
    frame.ClearHistory();
    Pump();
    ResetPeak();
    bool shown = false;
    list->Bind(wxEVT_COMBOBOX_DROPDOWN, [&](wxCommandEvent& e) {
        shown = true;
        // Passes the event on, so that handlers bound earlier still see it.
        e.Skip();
    });
    const Clock::time_point start = Clock::now();
    frame.LoadQueryList(path);
    // Paints at once, so that the repaint falls within the load time.
    list->Update();
    Pump();
    run.load = Since(start);
    const Clock::time_point open = Clock::now();
    list->Popup();
    while (!shown && Since(open) < 600) Pump(1);
    Pump();
    run.shown = Since(open);
    run.both = Since(start);
    // The peak of the whole process over load and drop-down together, with no baseline taken off.
    run.peakMb = PeakKb() / 1024.0;
    list->Dismiss();
    // Lets the closing of the drop-down work through before the next run or the anchor starts.
    Pump(10);
    list->Unbind(wxEVT_COMBOBOX_DROPDOWN, [](wxCommandEvent&) {});
    // Both the control and the frame's own entries must hold the full count.
    return shown && list->GetCount() == expected && frame.HistoryEntries().size() == expected;
}

}  // namespace

int main(int argc, char** argv) {
    // Fewer than five runs are raised to five: "3" and a word that is no number both give 5, "8"
    // gives 8.
    const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 5;
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 2;
    }
    // The process id in the name keeps two benches running at once out of each other's files.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tarvolent-history-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    int status = 0;
    {
        // The block ends the document's life before the directory is removed and the toolkit shut
        // down.
        CBrindlexDoc doc;
        if (doc.OpenSession("Provider=SQLite;Data Source=" + (dir / "bench.db").string() + ";", "",
                            "") != 1) {
            std::fprintf(stderr, "cannot open the database: %s\n", doc.LastOpenError().c_str());
            return 1;
        }
        doc.m_pConnection->Execute(
            "create table t (c0 integer, c1 varchar(40), c2 double, c3 varchar(40), c4 integer, "
            "c5 varchar(40), c6 double, c7 varchar(40), c8 integer, c9 varchar(40))",
            nullptr, ado::adCmdUnspecified);
        // n counts from 0 to 9999, so 10,000 rows. Row 1234, for example, holds 'name 1234',
        // 617.0, 70 (1234 % 97), '00001234', -1234 and 'last column 234' among its values.
        doc.m_pConnection->Execute(
            "with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < 10000) "
            "insert into t select i, 'name ' || i, i * 0.5, 'a longer text value ' || i, i % 97, "
            "'x', i / 3.0, printf('%08d', i), -i, 'last column ' || (i % 1000) from n",
            nullptr, ado::adCmdUnspecified);

        auto* frame = new CMainFrame(doc, dir.string(), (dir / "VONK.HLP").string());
        if (!frame->Create()) return 1;
        CBrindlexView* view = frame->GetActiveView();
        view->OnInitialUpdate();
        frame->SetSize(1000, 800);
        frame->Show();
        Pump(10);
        // Without a limit the anchor can show all its 10,000 rows.
        view->SetMaxRecords(-1);
        frame->outputDevice = 1;
        view->ShowOutputDevice(1);

        const int sizes[] = {1000, 10000, 100000};
        std::vector<std::string> paths;
        for (int n : sizes) {
            const std::string path = (dir / ("h" + std::to_string(n) + ".lst")).string();
            // All the files are written before the first run, so making them is never timed.
            WriteQueryListFile(path, Statements(n));
            paths.push_back(path);
        }

        // Clears and repaints the result list before its clock starts, as RunHistory does with the
        // history, then times the query through to the painted list. Returns false when the row
        // count is not 10,000.
        auto anchor = [&](Figures& seconds, Figures& peak) {
            view->RemoveResultRows();
            view->UpdateData(false);
            Pump();
            ResetPeak();
            const Clock::time_point start = Clock::now();
            const int rows = view->RunQuery("select * from t limit 10000");
            view->UpdateData(false);
            view->ResultList()->Update();
            Pump();
            seconds.Add(Since(start));
            peak.Add(PeakKb() / 1024.0);
            return rows == 10000;
        };

        std::printf("runs: %d; seconds as median, min, max; peak memory of the run (median)\n",
                    runs);
        std::printf("%-28s %7s   %8s %8s %8s   %8s\n", "what", "n", "median", "min", "max",
                    "peak_MB");
        // Kept outside the loop over the sizes, but filled only in the 10,000-entry pass, once
        // after each history run.
        Figures listSeconds, listPeak;
        for (std::size_t k = 0; k < 3 && status == 0; ++k) {
            Figures load, shown, both, peak;
            for (int r = 0; r < runs; ++r) {
                HistoryRun run;
                if (!RunHistory(*frame, paths[k], static_cast<std::size_t>(sizes[k]), run)) {
                    std::fprintf(stderr,
                                 "history of %d entries: not all entries arrived or the "
                                 "drop-down did not show\n",
                                 sizes[k]);
                    status = 1;
                    break;
                }
                load.Add(run.load);
                shown.Add(run.shown);
                both.Add(run.both);
                peak.Add(run.peakMb);
                // The anchor alternates with the 10,000-entry runs (A B A B).
                if (sizes[k] == 10000 && !anchor(listSeconds, listPeak)) {
                    std::fprintf(stderr, "LIST presented fewer than 10,000 rows\n");
                    status = 1;
                    break;
                }
            }
            // A failed run leaves only the inner loop; this keeps the figures of an incomplete
            // series from being printed.
            if (status != 0) break;
            // The three history lines show the same peak, since each run measures one peak for
            // load and drop-down together.
            Print("history load", sizes[k], load, peak);
            Print("history drop-down shown", sizes[k], shown, peak);
            Print("history load + drop-down", sizes[k], both, peak);
            if (sizes[k] == 10000) Print("anchor: LIST 10 columns", 10000, listSeconds, listPeak);
        }
        // Destroy only schedules the deletion; the pump carries it out, so the window is gone
        // before the document disconnects.
        frame->Destroy();
        Pump();
        doc.Disconnect();
    }
    std::filesystem::remove_all(dir);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
