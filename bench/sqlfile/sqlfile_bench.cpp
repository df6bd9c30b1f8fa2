// Runs SQL files of 10,000 and 100,000 short INSERT statements through the real main window
// (RunSqlFile: the view's runner, one report line per statement in the Extended information
// box, the LIST presentation) and, alternating with it, through the command-line clients doing
// the same work: `sqlite3 db < file.sql` on a fresh SQLite file, `psql -f file.sql` on a fresh
// table of the test server. Prints median, minimum and maximum of the runs, the ratio of the
// medians, our peak memory during a run, and checks that every run left the same rows.
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../common/process_memory.h"
#include "frame/main_frame.h"
#include "session/brindlex_doc.h"
#include "view/brindlex_view.h"

namespace {

using bench::PeakKb;
using bench::ResetPeak;

namespace fs = std::filesystem;

class BenchApp final : public wxApp {
  public:
    bool OnInit() override { return true; }
};

void Pump() {
    for (int i = 0; i < 3; ++i) wxTheApp->Yield(true);
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Single quotes around `s` for the shell.
std::string Shell(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Shell0(const std::string& command) { return std::system(command.c_str()) == 0; }

// The output of a shell command, its final line end removed.
std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        ::pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

struct Stats {
    double median, min, max;
};

Stats Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

void WriteFile(const fs::path& path, const std::string& table, int statements) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < statements; ++i) {
        out << "insert into " << table << " values (" << i << ", 'name " << i << "');\r\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 2;
    }
    const int runs = std::max(5, std::atoi(Env("TARVOLENT_BENCH_RUNS").c_str()));
    const fs::path dir =
        fs::temp_directory_path() / ("tarvolent-sqlfile-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string pg = Env("TARVOLENT_PG_CONNINFO");
    // TARVOLENT_SQLFILE_BENCH_SIZES="200,1000" for a quick look.
    std::vector<int> sizes;
    {
        std::string list = Env("TARVOLENT_SQLFILE_BENCH_SIZES");
        if (list.empty()) list = "10000,100000";
        for (std::size_t at = 0; at < list.size();) {
            std::size_t comma = list.find(',', at);
            if (comma == std::string::npos) comma = list.size();
            sizes.push_back(std::atoi(list.substr(at, comma - at).c_str()));
            at = comma + 1;
        }
    }
    int failures = 0;
    {
        CBrindlexDoc doc;
        auto* frame = new CMainFrame(doc, dir.string(), (dir / "VONK.HLP").string());
        if (!frame->Create()) return 1;
        CBrindlexView* view = frame->GetActiveView();
        view->OnInitialUpdate();
        frame->displayErrors = 0;
        frame->SetSize(1000, 800);
        frame->Show();
        Pump();

        // One run of ours: a fresh database or table, the box emptied, RunSqlFile, the window
        // brought up to date.
        auto ours = [&](const std::string& connection, const fs::path& file, long* peakKb) {
            if (doc.OpenSession(connection, "", "") != 1) {
                std::fprintf(stderr, "cannot connect: %s\n", doc.LastOpenError().c_str());
                std::exit(1);
            }
            view->m_strInfo.clear();
            view->UpdateData(false);
            Pump();
            ResetPeak();
            const double s = Seconds([&] {
                frame->RunSqlFile(file.string());
                view->Update();
                Pump();
            });
            *peakKb = PeakKb();
            doc.Disconnect();
            return s;
        };

        std::printf("%-10s %10s %-9s %9s %9s %9s %9s %10s\n", "database", "statements", "client",
                    "median_s", "min_s", "max_s", "ratio", "peak_MB");
        for (const bool postgres : {false, true}) {
            if (postgres && pg.empty()) {
                std::printf("PostgreSQL: no test server (run through scripts/test-servers.sh)\n");
                continue;
            }
            for (const int statements : sizes) {
                const std::string table = "bench_sqlfile_" + std::to_string(getpid());
                const fs::path file = dir / ("f" + std::to_string(statements) + ".sql");
                WriteFile(file, table, statements);
                std::vector<double> theirs, mine;
                long peak = 0, maxPeak = 0;
                std::string expected = std::to_string(statements) + "|" +
                                       std::to_string(1LL * statements * (statements - 1) / 2);
                for (int run = 0; run < runs; ++run) {
                    if (!postgres) {
                        const fs::path a = dir / ("a" + std::to_string(run) + ".db");
                        const fs::path b = dir / ("b" + std::to_string(run) + ".db");
                        for (const fs::path& db : {a, b}) {
                            Shell0("sqlite3 " + Shell(db.string()) + " " +
                                   Shell("create table " + table + " (id integer, name text)"));
                        }
                        theirs.push_back(Seconds([&] {
                            Shell0("sqlite3 " + Shell(a.string()) + " < " + Shell(file.string()) +
                                   " > /dev/null");
                        }));
                        mine.push_back(
                            ours("Provider=SQLite;Data Source=" + b.string() + ";", file, &peak));
                        for (const fs::path& db : {a, b}) {
                            const std::string got =
                                Capture("sqlite3 " + Shell(db.string()) + " " +
                                        Shell("select count(*) || '|' || sum(id) from " + table));
                            if (got != expected) {
                                std::fprintf(stderr, "%s holds %s, not %s\n", db.c_str(),
                                             got.c_str(), expected.c_str());
                                ++failures;
                            }
                            fs::remove(db);
                        }
                    } else {
                        const std::string psql = "psql -X -q -v ON_ERROR_STOP=0 -d " + Shell(pg);
                        auto fresh = [&] {
                            Shell0(psql + " -c " +
                                   Shell("drop table if exists " + table + "; create table " +
                                         table + " (id integer, name text)") +
                                   " > /dev/null 2>&1");
                        };
                        auto check = [&](const char* who) {
                            const std::string got =
                                Capture(psql + " -A -t -c " +
                                        Shell("select count(*) || '|' || sum(id) from " + table));
                            if (got != expected) {
                                std::fprintf(stderr, "%s: the table holds %s, not %s\n", who,
                                             got.c_str(), expected.c_str());
                                ++failures;
                            }
                        };
                        fresh();
                        // Without -q: psql prints its line for every statement, as we do.
                        theirs.push_back(Seconds([&] {
                            Shell0("psql -X -d " + Shell(pg) + " -f " + Shell(file.string()) +
                                   " > /dev/null");
                        }));
                        check("psql");
                        fresh();
                        mine.push_back(
                            ours("Provider=PostgreSQL;Data Source={" + pg + "};", file, &peak));
                        check("tarvolent");
                        Shell0(psql + " -c " + Shell("drop table if exists " + table) +
                               " > /dev/null 2>&1");
                    }
                    maxPeak = std::max(maxPeak, peak);
                }
                const Stats t = Of(theirs), m = Of(mine);
                const char* db = postgres ? "PostgreSQL" : "SQLite";
                std::printf("%-10s %10d %-9s %9.3f %9.3f %9.3f %9s %10s\n", db, statements,
                            postgres ? "psql" : "sqlite3", t.median, t.min, t.max, "", "");
                std::printf("%-10s %10d %-9s %9.3f %9.3f %9.3f %9.2f %10.1f\n", db, statements,
                            "tarvolent", m.median, m.min, m.max, m.median / t.median,
                            maxPeak / 1024.0);
                std::fflush(stdout);
                fs::remove(file);
            }
        }
        frame->Destroy();
        Pump();
    }
    fs::remove_all(dir);
    wxTheApp->OnExit();
    wxEntryCleanup();
    if (failures > 0) std::printf("%d runs left other rows than the file's\n", failures);
    return failures > 0 ? 1 : 0;
}
