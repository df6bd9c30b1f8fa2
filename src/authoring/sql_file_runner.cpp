#include "authoring/sql_file_runner.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>

#include "platform/input_file.h"
#include "platform/worker_threads.h"
#include "query/execute_report.h"
#include "query/server_words.h"
#include "sql/script_splitter.h"
#include "sql/statement_text.h"

namespace authoring {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::size_t CharacterCount(std::string_view text) {
    std::size_t characters = 0;
    // A UTF-8 sequence counts once: its continuation bytes are not characters.
    for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return characters;
}

// A piece of the file as the run keeps it until its turn comes.
struct FilePiece {
    sql::PieceKind kind = sql::PieceKind::Statement;
    std::string text;
    bool content = false;
    bool copyFromStdin = false;
};

// The file read in small chunks and split as it is read; the pieces wait in order. A COPY's
// data block shares it with the run: a statement given up by a Stop may still read it on its
// worker after the run has ended.
class PieceReader {
  public:
    PieceReader(std::unique_ptr<std::FILE, FileCloser> file, sql::Dialect dialect)
        : file_(std::move(file)), splitter_(dialect) {}

    // The next piece; false at the end of the file. `bytes` grows by what was read for it.
    bool Next(FilePiece& piece, std::uint64_t& bytes) {
        while (pending_.empty()) {
            if (done_) return false;
            // Small reads keep the progress close to the statement being run.
            char buffer[8192];
            const std::size_t n = std::fread(buffer, 1, sizeof buffer, file_.get());
            if (n == 0 && std::ferror(file_.get())) {
                // The statement under way is not run cut short.
                error_ = std::strerror(errno);
                done_ = true;
                return false;
            }
            auto keep = [this](const sql::Piece& p) {
                pending_.push_back({p.kind, std::string(p.text), p.content, p.copyFromStdin});
            };
            if (n == 0) {
                splitter_.Finish(keep);
                done_ = true;
            } else {
                splitter_.Feed(std::string_view(buffer, n), keep);
                bytes += n;
            }
        }
        piece = std::move(pending_.front());
        pending_.pop_front();
        return true;
    }

    // The system's reason when a read failed; empty otherwise.
    const std::string& Error() const { return error_; }

  private:
    std::unique_ptr<std::FILE, FileCloser> file_;
    sql::ScriptSplitter splitter_;
    std::deque<FilePiece> pending_;
    bool done_ = false;
    std::string error_;
};

// The data block of a COPY ... FROM STDIN, read from the file while the statement runs.
class CopyBlock final : public ado::CopyInSource {
  public:
    explicit CopyBlock(std::shared_ptr<PieceReader> reader) : reader_(std::move(reader)) {}

    bool Read(std::string& chunk) override {
        FilePiece piece;
        while (!ended_ && reader_->Next(piece, bytes_)) {
            if (piece.kind == sql::PieceKind::CopyData) {
                chunk = std::move(piece.text);
                return true;
            }
            if (piece.kind == sql::PieceKind::CopyEnd) break;
        }
        ended_ = true;
        return false;
    }
    void Copied(long long rows) override { copied_ = rows; }

    // What the statement did not read of the block is skipped.
    void Skip() {
        std::string chunk;
        while (Read(chunk)) {
        }
    }
    long long CopiedRows() const { return copied_; }
    std::uint64_t BytesRead() const { return bytes_; }

  private:
    std::shared_ptr<PieceReader> reader_;
    bool ended_ = false;
    long long copied_ = -1;
    std::uint64_t bytes_ = 0;
};

std::atomic<bool> sendsStatementsAhead{true};

SqlFileRunResult Stopped(ISqlFileTarget& target) {
    target.Report(kSqlFileStoppedLine);
    return SqlFileRunResult::Done;
}

}  // namespace

void SetSendStatementsAhead(bool on) { sendsStatementsAhead = on; }
bool SendsStatementsAhead() { return sendsStatementsAhead; }

bool IsStatementToRun(std::string_view statement, sql::Dialect dialect) {
    return CharacterCount(statement) >= 2 && sql::HasStatement(statement, dialect);
}

std::string SqlFileReportLine(int rows) {
    if (rows == -1) return "error in query";
    if (rows == 0) return "query OK - no records returned";
    return "query OK - " + std::to_string(rows) + "\trecords returned";
}

std::string SqlFileClientCommandLine(std::string_view command) {
    return "client command skipped - " + std::string(command);
}

std::string SqlFileLostAheadLine(std::size_t sentAfter) {
    return "connection lost - whether this statement and the " + std::to_string(sentAfter) +
           (sentAfter == 1 ? " statement" : " statements") +
           " sent after it ran is not known - the rest of the file is not run";
}

std::string SqlFileQuitLine(std::string_view command) {
    return "client command " + std::string(command) + " - the rest of the file is not run";
}

bool StatementMayChangeTables(std::string_view statement, sql::Dialect dialect) {
    return sql::MentionsCreateOrDrop(statement, dialect, sql::LetterCase::Ignored);
}

std::string WhyNotEditorText(std::string_view bytes, std::string_view fileName) {
    const std::string file =
        "The file " + std::string(fileName) + " is not loaded into the editor: ";
    const std::size_t zero = bytes.find('\0');
    const std::size_t valid = ado::Utf8ValidPrefix(bytes);
    if (zero != std::string_view::npos && zero <= valid) {
        return file + "byte " + std::to_string(zero + 1) +
               " is a zero byte, which a text of this program never holds (the file may be "
               "UTF-16 or binary). The file was not changed.";
    }
    if (valid < bytes.size()) {
        return file + "byte " + std::to_string(valid + 1) +
               " is not UTF-8, the text of this program. The file was not changed.";
    }
    return {};
}

namespace {

// The statements of the opened file `path`, one after the other, on the thread that calls it.
SqlFileRunResult RunPieces(const std::string& path, std::unique_ptr<std::FILE, FileCloser> file,
                           ISqlFileTarget& target) {
    struct stat info {};
    const std::uint64_t total =
        ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;

    const sql::Dialect dialect = target.Dialect();
    const auto reader = std::make_shared<PieceReader>(std::move(file), dialect);
    std::uint64_t done = 0;
    std::uint64_t shown = 0;

    // The statements sent ahead of their results, oldest first. Once a Stop is seen nothing
    // more is sent; those sent still ran on the server, and each is told as its result comes.
    std::deque<std::string> sent;
    bool stopped = false;
    struct EndSending {
        ISqlFileTarget& target;
        ~EndSending() { target.EndSending(); }
    } endSending{target};
    // Tells the result of the oldest statement sent ahead; false when the run ends with it.
    auto takeOne = [&]() {
        const std::string statement = std::move(sent.front());
        sent.pop_front();
        const int rows = target.TakeSentResult(statement);
        if (rows == -1 && target.StatementStopped()) {
            // Cancelled by the Stop: it did not run.
            stopped = true;
            return true;
        }
        target.Report(SqlFileReportLine(rows));
        if (rows == -1 && target.ConnectionLost()) {
            target.Report(sent.empty() ? std::string(kSqlFileLostLine)
                                       : SqlFileLostAheadLine(sent.size()));
            return false;
        }
        if (rows != -1 && StatementMayChangeTables(statement, dialect)) target.RefreshTables();
        if (target.RunStopped()) stopped = true;
        return true;
    };
    // Tells every result still due and ends the sending; false when the run ends.
    auto settle = [&]() {
        while (!sent.empty()) {
            if (!takeOne()) return false;
        }
        target.EndSending();
        if (stopped) Stopped(target);
        return !stopped;
    };

    FilePiece piece;
    while (reader->Next(piece, done)) {
        if (done != shown) {
            shown = done;
            target.Progress(done, total);
        }
        if (piece.kind == sql::PieceKind::Statement && !piece.copyFromStdin && piece.content &&
            CharacterCount(piece.text) >= 2 && target.SendsAhead(piece.text)) {
            if (target.RunStopped()) stopped = true;
            while (!stopped && !sent.empty() && !target.RoomFor(piece.text)) {
                if (!takeOne()) return SqlFileRunResult::Done;
            }
            if (stopped) {
                if (sent.empty()) return Stopped(target);
                settle();
                return SqlFileRunResult::Done;
            }
            target.SendAhead(piece.text);
            sent.push_back(std::move(piece.text));
            continue;
        }
        // Anything else runs alone, after the results of those sent ahead.
        if (!sent.empty() && !settle()) return SqlFileRunResult::Done;
        if (piece.kind == sql::PieceKind::ClientCommand) {
            // Never sent: the database would read it as a statement.
            for (const std::string& command : sql::ClientCommandNames(piece.text)) {
                if (sql::EndsScript(command)) {
                    target.Report(SqlFileQuitLine(command));
                    return SqlFileRunResult::Done;
                }
                target.Report(SqlFileClientCommandLine(command));
            }
            continue;
        }
        // Data blocks that no statement takes (after "\copy", or a COPY that was not run)
        // are skipped here, whatever they hold.
        if (piece.kind != sql::PieceKind::Statement) continue;
        if (!piece.content || CharacterCount(piece.text) < 2) continue;
        // A Stop that came between two statements: the next one does not start.
        if (target.RunStopped()) return Stopped(target);

        int rows;
        std::string line;
        if (piece.copyFromStdin) {
            if (!target.TakesCopyData()) {
                target.Report(kSqlFileCopyNotTakenLine);
                continue;
            }
            const auto data = std::make_shared<CopyBlock>(reader);
            rows = target.RunCopyStatement(piece.text, data);
            // A statement given up may still read its data: the file is its own from here.
            if (rows == -1 && target.StatementStopped()) return Stopped(target);
            if (rows == -1 && target.ConnectionLost()) {
                target.Report(SqlFileReportLine(rows));
                target.Report(kSqlFileLostLine);
                return SqlFileRunResult::Done;
            }
            data->Skip();
            done += data->BytesRead();
            if (rows != -1 && data->CopiedRows() >= 0) {
                line = SqlFileReportLine(static_cast<int>(
                    std::min<long long>(data->CopiedRows(), std::numeric_limits<int>::max())));
            }
        } else {
            rows = target.RunStatement(piece.text);
        }
        if (rows == -1 && target.StatementStopped()) return Stopped(target);
        target.Report(line.empty() ? SqlFileReportLine(rows) : line);
        if (rows == -1 && target.ConnectionLost()) {
            target.Report(kSqlFileLostLine);
            return SqlFileRunResult::Done;
        }
        if (rows != -1 && StatementMayChangeTables(piece.text, dialect)) target.RefreshTables();
        // Stopped while a statement ended on its own: the run ends after it.
        if (target.RunStopped()) return Stopped(target);
    }
    if (!sent.empty() && !settle()) return SqlFileRunResult::Done;
    if (done != shown) target.Progress(done, total);
    if (!reader->Error().empty()) target.Report(platform::CouldNotReadText(path, reader->Error()));
    return SqlFileRunResult::Done;
}

// The steps of a run on the worker that are not a result's own, as CPresentation::Mark codes.
enum StepCode : int {
    kStepStatement,     // a statement starts: its result gets a presentation of its own
    kStepResultEnd,     // the statement has ended: its rows stay on screen
    kStepReport,        // a report line
    kStepRefresh,       // a statement may have changed the tables
    kStepProgress,      // "done total": bytes of the file read
    kStepErrorText,     // the error of a failed statement, its text...
    kStepErrorCaption,  // ...and its caption, which shows the box
};

// What the worker's run leaves for the window's thread once it has ended.
struct WorkerOutcome {
    std::vector<ColumnDesc> columns;
    bool columnsKept = false;
    bool lost = false;
};

// The settings the worker reads, taken on the window's thread before the run.
struct WorkerSettings {
    sql::Dialect dialect = sql::Dialect::Common;
    bool sendsAhead = true;
    bool takesCopyData = false;
    bool showsErrors = false;
    CQueryRunner::Limits limits{70, 40, true};
};

// The run's target on the worker: each statement runs on the connection the work holds, and
// what the window would have done is recorded as steps, handed to the window's thread about
// every few milliseconds, and at once when the user must see an error before the run goes on.
class CWorkerTarget final : public ISqlFileTarget, private CPresentation {
  public:
    CWorkerTarget(CWorkRun::Side& side, ado::Connection& connection, const WorkerSettings& settings,
                  WorkerOutcome& outcome)
        : side_(side),
          connection_(connection),
          settings_(settings),
          outcome_(outcome),
          pipeline_(settings.sendsAhead ? connection.Pipeline() : nullptr),
          lastHand_(Clock::now()) {}

    int RunStatement(const std::string& statement) override {
        return Run(statement, [&](std::vector<ColumnDesc>& descs, bool& headerDone, bool& moreRows,
                                  std::vector<ado::ServerNotice>& notices) {
            return CQueryRunner::Run(connection_, statement, *this, settings_.limits, descs,
                                     headerDone, moreRows, notices, &side_);
        });
    }

    bool SendsAhead(const std::string& statement) override {
        return pipeline_ != nullptr && pipeline_->Takes(statement);
    }
    bool RoomFor(const std::string& statement) override {
        return pipeline_->HasRoom(statement.size());
    }
    void SendAhead(const std::string& statement) override { pipeline_->Send(statement); }
    int TakeSentResult(const std::string& statement) override {
        return Run(statement, [&](std::vector<ColumnDesc>& descs, bool& headerDone, bool& moreRows,
                                  std::vector<ado::ServerNotice>& notices) {
            return CQueryRunner::RunSent(connection_, *pipeline_, *this, settings_.limits, descs,
                                         headerDone, moreRows, notices, &side_);
        });
    }
    void EndSending() override {
        if (pipeline_ == nullptr) return;
        try {
            pipeline_->End();
        } catch (...) {
            // A closed or lost connection has nothing left in flight.
        }
    }

  private:
    template <class Execute>
    int Run(const std::string& statement, Execute execute) {
        side_.NextStatement(statement);
        batch_.Mark(kStepStatement, statement);
        lost_ = false;
        std::vector<ColumnDesc> descs;
        bool headerDone = false;
        bool moreRows = false;
        // What the server says beside a file's statements is not shown, as before.
        std::vector<ado::ServerNotice> notices;
        bool wait = false;
        int rows;
        try {
            rows = execute(descs, headerDone, moreRows, notices);
        } catch (const ado::DataAccessError& error) {
            // Whatever the code: a lost connection or a server error is a failure like a
            // faulty statement, never a success.
            rows = -1;
            lost_ = connection_.Loss() != ado::ConnectionLoss::None;
            if (settings_.showsErrors) {
                if (side_.StopRequested()) {
                    // Told as a stop, in the provider's words, never as an error number; once,
                    // though the statements sent ahead of the stopped one may fail after it.
                    if (!stopTold_) {
                        batch_.Mark(kStepErrorText,
                                    side_.LinkCut() ? kConnectionLostText : error.Description());
                        batch_.Mark(kStepErrorCaption, kTextQueryStopped);
                        stopTold_ = true;
                        wait = true;
                    }
                } else {
                    batch_.Mark(kStepErrorText, ErrorBoxText(error));
                    batch_.Mark(kStepErrorCaption, error.Message());
                    wait = true;
                }
            }
        } catch (...) {
            rows = -1;
        }
        if (headerDone) {
            outcome_.columns = std::move(descs);
            outcome_.columnsKept = true;
        }
        failed_ = rows == -1;
        if (lost_) outcome_.lost = true;
        batch_.Mark(kStepResultEnd, headerDone ? "header" : "");
        if (wait) {
            // The box is answered before the next statement starts, as in a run on the
            // window's thread.
            side_.HandAndWait(batch_);
            lastHand_ = Clock::now();
        } else {
            HandNowAndThen();
        }
        return rows;
    }

  public:
    int RunCopyStatement(const std::string& statement,
                         std::shared_ptr<ado::CopyInSource> data) override {
        connection_.SetCopyInSource(std::move(data));
        return RunStatement(statement);
    }

    void Report(const std::string& line) override {
        batch_.Mark(kStepReport, line);
        HandNowAndThen();
    }
    void RefreshTables() override { batch_.Mark(kStepRefresh, {}); }
    void ShowMessage(int /*stringId*/) override {}
    void Progress(std::uint64_t done, std::uint64_t total) override {
        batch_.Mark(kStepProgress, std::to_string(done) + ' ' + std::to_string(total));
    }
    bool StatementStopped() override { return failed_ && side_.StopRequested(); }
    bool RunStopped() override { return side_.StopRequested(); }
    bool ConnectionLost() override { return failed_ && (lost_ || side_.LinkCut()); }
    sql::Dialect Dialect() override { return settings_.dialect; }
    bool TakesCopyData() override { return settings_.takesCopyData; }

    // The steps not handed yet.
    void HandRest() {
        side_.Hand(batch_);
        lastHand_ = Clock::now();
    }

  private:
    using Clock = std::chrono::steady_clock;
    // About three hands to each repaint of the window: the window shows each batch whole.
    static constexpr std::chrono::milliseconds kHandEvery{10};

    void HandNowAndThen() {
        if (batch_.Rows() >= 512 || batch_.TextBytes() >= (std::size_t{1} << 20) ||
            Clock::now() - lastHand_ >= kHandEvery) {
            HandRest();
        }
    }

    // The result's steps, recorded for the window's thread.
    void Start() override { batch_.Start(); }
    void Column(int index, const std::string& name) override { batch_.Column(index, name); }
    void EndHeader() override {
        batch_.EndHeader();
        HandRest();
    }
    void RowStart(int row) override { batch_.BeginRow(row); }
    void Cell(int /*row*/, int /*column*/, const std::string& text) override {
        batch_.AddCell(text);
    }
    void RowEnd() override {
        batch_.EndRow();
        side_.CountRow();
        // The first row of a result shows at once; a long result streams in batches.
        if (batch_.Rows() == 1) {
            HandRest();
        } else if (batch_.Rows() % 16 == 0) {
            HandNowAndThen();
        }
    }
    void Finish() override { batch_.Finish(); }
    // The values behind the texts go too: the window may keep them (Copy, sort, Export).
    bool KeepsValues() const override { return true; }
    void WholeCell(int row, int column, const std::string& whole) override {
        batch_.WholeCell(row, column, whole);
    }
    void NullCell(int row, int column) override { batch_.NullCell(row, column); }

    CWorkRun::Side& side_;
    ado::Connection& connection_;
    const WorkerSettings& settings_;
    WorkerOutcome& outcome_;
    ado::StatementPipeline* pipeline_;
    CPresentationBatch batch_;
    Clock::time_point lastHand_;
    bool failed_ = false;
    bool lost_ = false;
    bool stopTold_ = false;
};

// On the window's thread: the steps of the worker's run replayed onto the target, each result
// onto a presentation of its own as the view's runner would make it.
class CReplayedRun final : public CPresentation {
  public:
    CReplayedRun(ISqlFileTarget& target, std::unique_ptr<CPresentation> first)
        : target_(target), result_(std::move(first)) {}

    // Whether a statement asked for the tree to be read again.
    bool TreeDue() const { return treeDue_; }

    void Start() override { result_->Start(); }
    void Column(int index, const std::string& name) override { result_->Column(index, name); }
    void EndHeader() override { result_->EndHeader(); }
    void RowStart(int row) override { result_->RowStart(row); }
    void Cell(int row, int column, const std::string& text) override {
        result_->Cell(row, column, text);
    }
    void RowEnd() override { result_->RowEnd(); }
    void Finish() override { result_->Finish(); }
    void ShowRowsSoFar() override { result_->ShowRowsSoFar(); }
    bool KeepsValues() const override { return result_->KeepsValues(); }
    void WholeCell(int row, int column, const std::string& whole) override {
        result_->WholeCell(row, column, whole);
    }
    void NullCell(int row, int column) override { result_->NullCell(row, column); }

    void Mark(int code, const std::string& text) override {
        switch (code) {
            case kStepStatement:
                result_ = target_.ResultPresentation(text);
                break;
            case kStepResultEnd:
                target_.ResultShown(!text.empty());
                break;
            case kStepReport:
                target_.Report(text);
                break;
            case kStepRefresh:
                // The connection is the worker's until the run ends: the tree is read then.
                treeDue_ = true;
                break;
            case kStepProgress: {
                const std::size_t space = text.find(' ');
                target_.Progress(std::stoull(text.substr(0, space)),
                                 std::stoull(text.substr(space + 1)));
                break;
            }
            case kStepErrorText:
                errorText_ = text;
                break;
            case kStepErrorCaption:
                target_.ShowError(errorText_, text);
                break;
            default:
                break;
        }
    }

  private:
    ISqlFileTarget& target_;
    std::unique_ptr<CPresentation> result_;
    bool treeDue_ = false;
    std::string errorText_;
};

}  // namespace

SqlFileRunResult RunSqlFileStatements(const std::string& path, bool connected,
                                      ISqlFileTarget& target) {
    std::string why;
    std::unique_ptr<std::FILE, FileCloser> file(
        platform::OpenRegularFileStream(path, platform::SqlFileCap(), &why));
    if (!connected) {
        target.ShowMessage(kIdsSqlFileNotConnected);
        return SqlFileRunResult::NotConnected;
    }
    if (!file) {
        target.ShowMessage(kIdsSqlFileOpenError);
        target.Report(why);
        return SqlFileRunResult::OpenError;
    }
    // Each statement runs on a worker: one thread serves them all, instead of one each.
    platform::CWorkerThreads::KeepScope keepWorkers(platform::CWorkerThreads::OfProgram());
    return RunPieces(path, std::move(file), target);
}

SqlFileRunResult RunSqlFile(const std::string& path, bool connected, ISqlFileTarget& target,
                            IConnectionSource& source, IWorkWatcher& watcher) {
    if (!connected) return RunSqlFileStatements(path, connected, target);
    std::unique_ptr<CPresentation> first = target.ResultPresentation(std::string());
    if (!first) return RunSqlFileStatements(path, connected, target);
    // Read before the run: the connection is the worker's from its start.
    WorkerSettings settings;
    settings.dialect = target.Dialect();
    settings.sendsAhead = SendsStatementsAhead();
    settings.takesCopyData = target.TakesCopyData();
    settings.showsErrors = target.ShowsErrors();
    settings.limits = target.ResultLimits();
    // The texts are the same either way; each result's presentation takes the values or not.
    settings.limits.keepValues = true;
    ado::ConnectionLease lease;
    try {
        lease = source.LeaseConnection();
    } catch (const ado::DataAccessError&) {
        // Each statement then fails as it would on its own.
        return RunSqlFileStatements(path, connected, target);
    }
    // Held by the work, which takes it over when it starts.
    std::string why;
    auto file = std::make_shared<std::unique_ptr<std::FILE, FileCloser>>(
        platform::OpenRegularFileStream(path, platform::SqlFileCap(), &why));
    if (!*file) {
        lease.Return();
        target.ShowMessage(kIdsSqlFileOpenError);
        target.Report(why);
        return SqlFileRunResult::OpenError;
    }

    // Shared with the work, which may go on alone after a Stop past its deadline.
    auto outcome = std::make_shared<WorkerOutcome>();
    CReplayedRun replay(target, std::move(first));
    CWorkRun run(std::string{});
    run.SetPresentation(&replay);
    run.GiveUpAfterDeadline(kConnectionLostText);
    run.SetGivenUpWorkers(source.GivenUpWorkers());
    run.Start(std::move(lease), [path, file, settings, outcome](
                                    CWorkRun::Side& side, ado::Connection& connection) mutable {
        CWorkerTarget worker(side, connection, settings, *outcome);
        struct HandLast {
            CWorkerTarget& worker;
            ~HandLast() { worker.HandRest(); }
        } last{worker};
        RunPieces(path, std::move(*file), worker);
        return 0;
    });
    watcher.Watch(run);
    bool givenUp = false;
    try {
        run.Result();
    } catch (const ado::DataAccessError&) {
        givenUp = run.GivenUp();
    } catch (...) {
        // A presentation that could not go on: the run ends there.
    }
    if (givenUp) {
        // The statement in progress did not end in time: told as a stop, and the connection
        // is lost.
        if (target.ShowsErrors())
            target.ShowError(kConnectionLostText, std::string(kTextQueryStopped));
        target.Report(kSqlFileStoppedLine);
    } else if (outcome->columnsKept) {
        target.KeepColumns(std::move(outcome->columns));
    }
    if (givenUp || run.LinkCut()) {
        source.ConnectionLost();
        target.Lost(ado::ConnectionLoss::None);
    } else if (outcome->lost) {
        target.Lost(source.NoteConnectionLoss());
    } else if (replay.TreeDue()) {
        target.RefreshTables();
    }
    return SqlFileRunResult::Done;
}

}  // namespace authoring
