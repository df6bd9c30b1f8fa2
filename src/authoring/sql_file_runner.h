// SQL files: plain text holding statements separated by ";". The reader streams a file one
// statement at a time, however long the file or a statement is; the batch runner executes each
// statement through the window's runner and reports one line per statement.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace authoring {

// Splits a stream of text into statements. A ";" ends a statement only outside '...' literals
// ('' is a quote inside one), "..." identifiers, -- comments (to the end of the line), /* ... */
// comments and $tag$ ... $tag$ strings; the body of a CREATE TRIGGER ... BEGIN ... END stays one
// statement. The ";" itself belongs to no statement. CR LF reads as LF. An unterminated quote
// or comment makes the rest of the text one last statement.
class SqlStatementSplitter {
  public:
    // Feeds `text`; every completed statement is handed to `emit` (a callable taking
    // const std::string&). Returns false when `emit` returns false (stops the feed).
    template <class Emit>
    bool Feed(std::string_view text, Emit&& emit);
    // The statement under way at the end of the text (possibly empty); resets the splitter.
    std::string Finish();

  private:
    enum class State { Normal, Single, Double, LineComment, BlockComment, DollarTag, Dollar };
    // Handles one character; true when it ended a statement (the statement is in piece_).
    bool Step(char c);
    // A word outside quotes and comments has ended: follows the head of the statement.
    void EndWord();
    bool TriggerNeedsMore() const;
    void Reset();

    std::string piece_;
    State state_ = State::Normal;
    // Position in piece_ of the last character taken in the normal state, for "--" and "/*".
    std::size_t lastNormal_ = std::string::npos;
    // Where the current comment or dollar body starts, so that its opening cannot close it.
    std::size_t bodyStart_ = 0;
    std::string tag_;  // the $tag$ being read or matched, "$" and "$" included
    bool pendingCr_ = false;
    // The words of the statement's head, for CREATE [TEMP] TRIGGER ... BEGIN.
    std::string word_;
    int wordCount_ = 0;
    bool isCreate_ = false;
    bool sawTemp_ = false;
    bool isTrigger_ = false;
    bool sawBegin_ = false;
};

// A piece that is run: two characters or more, not only blanks, tabs and line breaks.
bool IsStatementToRun(std::string_view piece);

// The report line of one statement's result: -1 "error in query", 0 "query OK - no records
// returned", n "query OK - n\trecords returned".
std::string SqlFileReportLine(int rows);
// The report line of the statement that the user stopped; no later statement runs.
inline constexpr const char* kSqlFileStoppedLine =
    "query stopped by the user - the rest of the file is not run";
// The line after the statement that found the connection lost; no later statement runs.
inline constexpr const char* kSqlFileLostLine = "connection lost - the rest of the file is not run";

// True when a successful statement may have changed the tables: its lower-cased text holds
// "create" or "drop".
bool StatementMayChangeTables(std::string_view statement);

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
    // True when the statement that RunStatement ran last found the connection lost: the run
    // ends.
    virtual bool ConnectionLost() { return false; }
};

inline constexpr int kIdsSqlFileNotConnected = 32781;
inline constexpr int kIdsSqlFileOpenError = 32789;

enum class SqlFileRunResult { NotConnected, OpenError, Done };

// Runs the statements of the file at `path` one after the other: opens the file; when not
// `connected` shows 32781 and stops; when the file did not open shows 32789 and stops; else
// runs each statement as soon as it is read, reports it and refreshes the tree after a
// successful statement that may change the tables. A failing statement does not stop the run;
// a statement the user stopped does, and so does a Stop of the run, after the statement in
// progress; either ends the report with kSqlFileStoppedLine.
SqlFileRunResult RunSqlFileStatements(const std::string& path, bool connected,
                                      ISqlFileTarget& target);

// ---- inline part of the splitter ----

template <class Emit>
bool SqlStatementSplitter::Feed(std::string_view text, Emit&& emit) {
    for (char c : text) {
        if (pendingCr_) {
            pendingCr_ = false;
            // A CR before LF goes; a lone CR stays (it cannot end a statement).
            if (c != '\n') Step('\r');
        }
        if (c == '\r') {
            pendingCr_ = true;
            continue;
        }
        if (Step(c)) {
            const bool more = emit(static_cast<const std::string&>(piece_));
            Reset();
            if (!more) return false;
        }
    }
    return true;
}

}  // namespace authoring
