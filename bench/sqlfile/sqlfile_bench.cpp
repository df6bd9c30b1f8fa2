// One SQL file run through the real main window, as File Open does it after its question is
// answered Yes: the statements through the view's runner, one report line per statement in
// the Extended information box, the window repainted at the end. run_sqlfile_bench.sh runs it
// in a process of its own for each run, alternating with the command-line clients on the same
// file, and checks the rows that each run left.
//
//   tarvolent_sqlfile_bench --write FILE STATEMENTS transaction|autocommit TABLE
//       a file of short INSERTs into TABLE, inside one BEGIN ... COMMIT or each on its own
//   tarvolent_sqlfile_bench --count FILE
//       the report lines a run of FILE writes on a PostgreSQL connection: one for each
//       statement it executes and for each client command
//   tarvolent_sqlfile_bench --run CONNECTION FILE
//       prints: seconds, kB resident before the run, kB peak above that during the run, the
//       report lines the run added to the box and how many of them say "error in query"
//   tarvolent_sqlfile_bench --run-one-at-a-time CONNECTION FILE
//       the same, each statement waiting for the result of the one before (no statements
//       sent ahead), for the comparison with the run as it was before
#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/msgdlg.h>
#include <wx/stc/stc.h>
#include <wx/testing.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "../common/process_memory.h"
#include "authoring/sql_file_runner.h"
#include "frame/main_frame.h"
#include "session/brindlex_doc.h"
#include "sql/script_splitter.h"
#include "view/brindlex_view.h"

namespace {

namespace fs = std::filesystem;

class BenchApp final : public wxApp {
  public:
    bool OnInit() override { return true; }
};

void Pump() {
    for (int i = 0; i < 3; ++i) wxTheApp->Yield(true);
}

int Write(const std::string& path, long statements, const std::string& mode,
          const std::string& table) {
    std::ofstream out(path, std::ios::binary);
    const bool transaction = mode == "transaction";
    if (transaction) out << "BEGIN;\n";
    for (long i = 0; i < statements; ++i) {
        out << "INSERT INTO " << table << " VALUES(" << i << ",'name " << i << "');\n";
    }
    if (transaction) out << "COMMIT;\n";
    return out ? 0 : 1;
}

int Count(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 1;
    // Read as a run on a PostgreSQL connection reads it (pgTAP's bodies are dollar-quoted):
    // one line for each statement that runs and for each client command.
    sql::ScriptSplitter splitter(sql::Dialect::Postgres);
    long statements = 0;
    auto count = [&statements](const sql::Piece& piece) {
        if (piece.kind == sql::PieceKind::Statement &&
            authoring::IsStatementToRun(piece.text, sql::Dialect::Postgres)) {
            ++statements;
        } else if (piece.kind == sql::PieceKind::ClientCommand) {
            statements += static_cast<long>(sql::ClientCommandNames(piece.text).size());
        }
    };
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        splitter.Feed(std::string_view(buffer, static_cast<std::size_t>(in.gcount())), count);
    }
    splitter.Finish(count);
    std::printf("%ld\n", statements);
    return 0;
}

// Lines of the box's text, and how many of them are "error in query".
void CountLines(const wxString& text, long& lines, long& errors) {
    const std::string bytes = text.utf8_string();
    lines = 1;
    errors = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || bytes[i] == '\n') {
            if (bytes.compare(start, i - start, "error in query") == 0) ++errors;
            if (i < bytes.size()) ++lines;
            start = i + 1;
        }
    }
}

int Run(const std::string& connection, const std::string& file) {
    const fs::path dir =
        fs::temp_directory_path() / ("tarvolent-sqlfile-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    int status = 0;
    {
        CBrindlexDoc doc;
        auto* frame = new CMainFrame(doc, dir.string(), (dir / "VONK.HLP").string());
        if (!frame->Create()) return 1;
        CBrindlexView* view = frame->GetActiveView();
        view->OnInitialUpdate();
        frame->displayErrors = 0;
        frame->SetSize(1000, 800);
        frame->Show();
        if (doc.OpenSession(connection, "", "") != 1) {
            std::fprintf(stderr, "cannot connect: %s\n", doc.LastOpenError().c_str());
            return 1;
        }
        Pump();
        long linesBefore = 0, errorsBefore = 0;
        CountLines(view->InfoBox()->GetValue(), linesBefore, errorsBefore);
        const long baseline = bench::StatusKb("VmRSS:");
        bench::ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        {
            // File Open's question, answered Yes.
            wxTEST_DIALOG(frame->OpenChosenFile(file, std::tm{}),
                          wxExpectModal<wxMessageDialog>(wxID_YES));
        }
        frame->Update();
        Pump();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long above = bench::StatusKb("VmHWM:") - baseline;
        long lines = 0, errors = 0;
        CountLines(view->InfoBox()->GetValue(), lines, errors);
        std::printf("%.4f %ld %ld %ld %ld\n", seconds, baseline, above, lines - linesBefore,
                    errors - errorsBefore);
        std::fflush(stdout);
        doc.Disconnect();
        frame->Destroy();
        Pump();
    }
    fs::remove_all(dir);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--write") == 0) {
        return Write(argv[2], std::atol(argv[3]), argv[4], argv[5]);
    }
    if (argc == 3 && std::strcmp(argv[1], "--count") == 0) return Count(argv[2]);
    const bool oneAtATime = argc == 4 && std::strcmp(argv[1], "--run-one-at-a-time") == 0;
    if (argc != 4 || (std::strcmp(argv[1], "--run") != 0 && !oneAtATime)) {
        std::fprintf(stderr,
                     "usage: %s --write FILE STATEMENTS transaction|autocommit TABLE"
                     " | --count FILE | --run[-one-at-a-time] CONNECTION FILE\n",
                     argv[0]);
        return 2;
    }
    authoring::SetSendStatementsAhead(!oneAtATime);
    int one = 1;
    char* args[] = {argv[0], nullptr};
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(one, args) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 2;
    }
    const int status = Run(argv[2], argv[3]);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
