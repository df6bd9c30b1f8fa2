// The window's own work for one Execute of `select 1` on SQLite, against what the provider
// itself takes for the statement, in one process, rounds of the two alternating:
//   window     the Execute command as the menu sends it, to its end: the statement on the
//              worker, the report line, the history, the column list, the controls refreshed
//   provider   the same statement straight on the session's connection: executed, its one
//              value read as text, the recordset closed
// Beside them, for reference and not as the goal, each Execute with the window's repaint and
// the events it leaves behind, until nothing is pending.
// Prints median (min .. max) of the rounds' medians and the goal line execute-overhead: the
// window's milliseconds less the provider's, as a ratio of 1 ms.
#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/stc/stc.h>

#include <chrono>
#include <cmath>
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

namespace {

class BenchApp final : public wxApp {
  public:
    bool OnInit() override { return true; }
};

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::micro>(end - start).count();
}

// Everything the toolkit has waiting, idle work included.
void Drain() {
    for (int i = 0; i < 3; ++i) wxTheApp->Yield(true);
}

int Run() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tarvolent-execute-overhead-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    int status = 0;
    {
        CBrindlexDoc doc;
        CMainFrame* frame = bench::OpenBenchWindow(doc, (dir / "e.db").string(), dir);
        if (frame == nullptr) return 1;
        CBrindlexView* view = frame->GetActiveView();
        Drain();
        view->SqlEditor()->SetText("select 1");
        auto execute = [frame] {
            wxCommandEvent event(wxEVT_MENU, resources::ToWindowId(resources::ID_SQL_EXECUTE));
            event.SetEventObject(frame);
            frame->ProcessWindowEvent(event);
        };
        std::string text;
        auto provider = [&doc, &text] {
            long affected = 0;
            ado::RecordsetPtr rs = doc.m_pConnection->Execute("select 1", &affected, -1);
            if (!rs->IsEOF()) {
                text.clear();
                rs->GetFields().Item(0).AppendText(text);
                rs->MoveNext();
                rs->IsEOF();
            }
            rs->Close();
        };
        constexpr int kRounds = 15, kPerRound = 40;
        std::vector<double> window, painted, plain;
        for (int round = -2; round < kRounds; ++round) {  // two rounds to warm up
            std::vector<double> w, p, d;
            for (int i = 0; i < kPerRound; ++i) {
                const auto start = Clock::now();
                execute();
                const auto commandEnd = Clock::now();
                frame->Update();
                Drain();
                const auto end = Clock::now();
                w.push_back(Microseconds(start, commandEnd));
                p.push_back(Microseconds(start, end));
            }
            for (int i = 0; i < kPerRound; ++i) {
                const auto start = Clock::now();
                provider();
                d.push_back(Microseconds(start, Clock::now()));
            }
            if (round < 0) continue;
            window.push_back(bench::StatsOf(w).median);
            painted.push_back(bench::StatsOf(p).median);
            plain.push_back(bench::StatsOf(d).median);
        }
        const std::string last =
            view->InfoBox()->GetLineText(view->InfoBox()->GetLineCount() - 1).utf8_string();
        if (last != "Query completed in 0 seconds, 1 records returned" || text != "1") {
            std::printf("the window showed \"%s\" and the provider read \"%s\"\n", last.c_str(),
                        text.c_str());
            status = 1;
        }
        const bench::Stats ws = bench::StatsOf(window), ps = bench::StatsOf(painted),
                           ds = bench::StatsOf(plain);
        std::printf(
            "Execute of select 1 on SQLite in the real window, %d rounds of %d, window and "
            "provider alternating (microseconds: median (min .. max) of the rounds' medians)\n",
            kRounds, kPerRound);
        std::printf("window, the command       %s\n", bench::Show(ws, "%.0f", " us").c_str());
        std::printf("provider alone            %s\n", bench::Show(ds, "%.1f", " us").c_str());
        std::printf("window less provider      %.0f us\n", ws.median - ds.median);
        std::printf(
            "reference, not the goal: the command with the repaint and the events it "
            "leaves, %s\n",
            bench::Show(ps, "%.0f", " us").c_str());
        bench::Goal("execute-overhead", status == 0 ? (ws.median - ds.median) / 1000.0 : NAN, 1.0);
        frame->Destroy();
        Drain();
    }
    std::filesystem::remove_all(dir);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new BenchApp);
    int one = 1;
    char* args[] = {argv[0], nullptr};
    (void)argc;
    if (!wxEntryStart(one, args) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 2;
    }
    const int status = Run();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
