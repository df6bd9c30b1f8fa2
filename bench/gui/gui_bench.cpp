// Presents 1,000, 10,000 and 100,000 rows of 10 columns in the result list (LIST) and in the
// result text box (TEXT), through the real main window and the real runner on a SQLite file,
// with the record limit lifted. Prints the time of each run, including the controls' repaint,
// and the peak memory during it.
#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/stc/stc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/main_frame.h"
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

// Peak resident memory since the last reset, in kB.
long PeakKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void Fill(ado::Connection& c, int rows) {
    c.Execute(
        "create table t (c0 integer, c1 varchar(40), c2 double, c3 varchar(40), c4 integer, "
        "c5 varchar(40), c6 double, c7 varchar(40), c8 integer, c9 varchar(40))",
        nullptr, ado::adCmdUnspecified);
    c.Execute(
        "with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < " +
            std::to_string(rows) +
            ") insert into t select i, 'name ' || i, i * 0.5, 'a longer text value ' || i, i % 97, "
            "'x', i / 3.0, printf('%08d', i), -i, 'last column ' || (i % 1000) from n",
        nullptr, ado::adCmdUnspecified);
}

}  // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tarvolent-gui-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        CBrindlexDoc doc;
        if (doc.OpenSession("Provider=SQLite;Data Source=" + (dir / "bench.db").string() + ";", "",
                            "") != 1) {
            std::fprintf(stderr, "cannot open the database: %s\n", doc.LastOpenError().c_str());
            return 1;
        }
        Fill(*doc.m_pConnection.get(), 100000);

        auto* frame = new CMainFrame(doc, dir.string(), (dir / "VONK.HLP").string());
        if (!frame->Create()) return 1;
        CBrindlexView* view = frame->GetActiveView();
        view->OnInitialUpdate();
        frame->SetSize(1000, 800);
        frame->Show();
        Pump();
        view->SetMaxRecords(-1);  // no record limit

        std::printf("%-6s %8s %10s %12s\n", "mode", "rows", "seconds", "peak_MB");
        for (int mode : {1, 2}) {
            frame->outputDevice = mode;
            view->ShowOutputDevice(mode);
            for (int rows : {1000, 10000, 100000}) {
                // Each run starts from an empty result, as Execute SQL does.
                view->RemoveResultRows();
                view->m_strResult.clear();
                view->UpdateData(false);
                Pump();
                ResetPeak();
                const auto start = std::chrono::steady_clock::now();
                const int presented =
                    view->RunQuery("select * from t limit " + std::to_string(rows));
                view->UpdateData(false);
                (mode == 1 ? static_cast<wxWindow*>(view->ResultList())
                           : static_cast<wxWindow*>(view->ResultText()))
                    ->Update();
                Pump();
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (presented != rows) {
                    std::fprintf(stderr, "presented %d of %d rows\n", presented, rows);
                    return 1;
                }
                std::printf("%-6s %8d %10.3f %12.1f\n", mode == 1 ? "LIST" : "TEXT", rows, seconds,
                            PeakKb() / 1024.0);
                std::fflush(stdout);
            }
        }
        frame->Destroy();
        Pump();
        doc.Disconnect();
    }
    std::filesystem::remove_all(dir);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
