// SQL files: plain text holding statements separated by ";". The run streams a file one
// statement at a time, however long the file or a statement is (sql::ScriptSplitter), executes
// each statement as the file holds it, byte for byte (the whole file as one work of the worker,
// or each statement through the window's runner), and reports one line per statement. Client
// command lines are reported and not run, and the data of COPY ... FROM STDIN goes to the database
// as data, never as statements.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ado/ado.h"
#include "query/background_run.h"
#include "query/query_runner.h"
#include "sql/dialect.h"

namespace authoring {

// A statement that is run: two characters or more, holding more than blanks and comments.
bool IsStatementToRun(std::string_view statement, sql::Dialect dialect);

// The report line of one statement's result: -1 "error in query", 0 "query OK - no records
// returned", n "query OK - n\trecords returned".
std::string SqlFileReportLine(int rows);
// The report line of the statement that the user stopped; no later statement runs.
inline constexpr const char* kSqlFileStoppedLine =
    "query stopped by the user - the rest of the file is not run";
// The line after the statement that found the connection lost; no later statement runs.
inline constexpr const char* kSqlFileLostLine = "connection lost - the rest of the file is not run";
// The same line when statements were sent after the one that found the connection lost: no
// result came for them, and a link that breaks (a reset discards what the server had sent)
// may have taken the result of that one too, so whether any of them ran is not known.
std::string SqlFileLostAheadLine(std::size_t sentAfter);

// The report line of a client command that is not run ("\echo", "\restrict", "\connect"...):
// "client command skipped - \echo". Only the command's name is shown: its arguments may hold
// a password.
std::string SqlFileClientCommandLine(std::string_view command);
// The report line of "\q" or "\quit", which ends the run there: "client command \quit - the
// rest of the file is not run".
std::string SqlFileQuitLine(std::string_view command);
// The report line of a COPY ... FROM STDIN on a connection that takes no COPY data: the
// statement is not run and its data lines are skipped.
inline constexpr const char* kSqlFileCopyNotTakenLine =
    "error in query - COPY FROM STDIN takes its data only through the PostgreSQL provider: "
    "its data lines were skipped";

// True when a successful statement may have changed the tables: outside its comments, its
// lower-cased text holds "create" or "drop".
bool StatementMayChangeTables(std::string_view statement, sql::Dialect dialect);

// Why the SQL file dialog does not show the bytes of the file `fileName` in its editor, or
// empty when it shows them. A zero byte (a UTF-16 or a binary file) or bytes that are not
// UTF-8, the program's text, would show as another text than the file holds, and saving it
// would write that other text over the file.
std::string WhyNotEditorText(std::string_view bytes, std::string_view fileName);

// What a run of an SQL file needs of the window: the runner of one statement (the view's
// RunQuery: N > 0 rows, 0, or -1), the report line, the tree refresh, the two messages and the
// progress display.
class ISqlFileTarget {
  public:
    virtual ~ISqlFileTarget() = default;
    virtual int RunStatement(const std::string& statement) = 0;
    virtual void Report(const std::string& line) = 0;
    virtual void RefreshTables() = 0;
    // A message of the string table by number (32781 not connected, 32789 open error).
    virtual void ShowMessage(int stringId) = 0;
    // Bytes of the file read so far and the file's size (0 when unknown).
    virtual void Progress(std::uint64_t /*done*/, std::uint64_t /*total*/) {}
    // True when the user stopped the statement that RunStatement ran last: the run ends.
    virtual bool StatementStopped() { return false; }
    // True once the user has stopped the run as a whole, between two statements or during
    // one that still ended on its own: no further statement starts.
    virtual bool RunStopped() { return false; }
    // How the database reads the file's quotes, names and comments.
    virtual sql::Dialect Dialect() { return sql::Dialect::Common; }
    // True when the data of COPY ... FROM STDIN reaches the database through
    // RunCopyStatement.
    virtual bool TakesCopyData() { return false; }
    // Runs a COPY ... FROM STDIN whose data the database reads from `data` (on the thread
    // that runs the statement, which keeps it as long as it runs), with RunStatement's result.
    virtual int RunCopyStatement(const std::string& /*statement*/,
                                 std::shared_ptr<ado::CopyInSource> /*data*/) {
        return -1;
    }
    // True when the statement that RunStatement ran last found the connection lost: the run
    // ends.
    virtual bool ConnectionLost() { return false; }

    // ---- a run as one work of the worker (RunSqlFile) ----
    // A new presentation of the result of `statement` on this thread, or null when the
    // results are not presented here (each statement then goes through RunStatement).
    virtual std::unique_ptr<CPresentation> ResultPresentation(const std::string& /*statement*/) {
        return nullptr;
    }
    // After each statement: what it presented stays on screen; `headerReached` when its
    // result's header was complete, so that the result on show is its own.
    virtual void ResultShown(bool /*headerReached*/) {}
    // True when a failing statement's error is shown (ShowError) before its report line.
    virtual bool ShowsErrors() { return false; }
    virtual void ShowError(const std::string& /*text*/, const std::string& /*caption*/) {}
    // The record and value-length limits of each result.
    virtual CQueryRunner::Limits ResultLimits() { return {70, 40, true}; }
    // The columns of the last result whose header was complete.
    virtual void KeepColumns(std::vector<ColumnDesc> /*columns*/) {}
    // Once the run has ended: a statement lost the connection, with what went with it.
    virtual void Lost(ado::ConnectionLoss /*loss*/) {}

    // ---- statements sent ahead of their results (a run on the worker, PostgreSQL) ----
    // True when `statement` may be sent before the results of those sent earlier are in.
    virtual bool SendsAhead(const std::string& /*statement*/) { return false; }
    // True when `statement` may be sent now, with those in flight.
    virtual bool RoomFor(const std::string& /*statement*/) { return true; }
    virtual void SendAhead(const std::string& /*statement*/) {}
    // The result of the oldest statement sent ahead, as RunStatement gives it for a statement
    // run alone (StatementStopped and ConnectionLost tell of it as they tell of that one).
    virtual int TakeSentResult(const std::string& /*statement*/) { return -1; }
    // Every result sent ahead is in: the next statement runs alone.
    virtual void EndSending() {}
};

// Whether a run on the worker sends statements ahead of their results where the connection
// offers it (see ado::StatementPipeline); on by default. Off, each statement waits for the
// one before, one round trip each: the same report lines and the same database.
void SetSendStatementsAhead(bool on);
bool SendsStatementsAhead();

inline constexpr int kIdsSqlFileNotConnected = 32781;
inline constexpr int kIdsSqlFileOpenError = 32789;

enum class SqlFileRunResult { NotConnected, OpenError, Done };

// Runs the statements of the file at `path` one after the other: opens the file; when not
// `connected` shows 32781 and stops; when the file did not open shows 32789 and stops; else
// runs each statement as soon as it is read, reports it and refreshes the tree after a
// successful statement that may change the tables. A byte order mark at the start is
// skipped. A failing statement does not stop the run; a statement the user stopped does, and
// so does a Stop of the run, after the statement in progress; either ends the report with
// kSqlFileStoppedLine. A "\quit" ends the run too.
SqlFileRunResult RunSqlFileStatements(const std::string& path, bool connected,
                                      ISqlFileTarget& target);

// The same run as one work of the worker, which holds the connection of `source` for the whole
// file: it reads, splits and runs each statement, and the steps of each (its result, error,
// report line, the bytes read) reach `target` on this thread in order, in batches, while
// `watcher` keeps the window alive; a Stop ends the run after the statement in progress. The
// tree is refreshed once, after the run (never after a lost connection). Without a
// presentation on this thread (ResultPresentation), or while the connection is lent
// elsewhere, the statements run one by one as RunSqlFileStatements runs them.
SqlFileRunResult RunSqlFile(const std::string& path, bool connected, ISqlFileTarget& target,
                            IConnectionSource& source, IWorkWatcher& watcher);

}  // namespace authoring
