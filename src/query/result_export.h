// Export of a result to a CSV or TSV file: a statement that only reads runs again without the
// record and value-length limits and every row it returns streams to the file; any other
// statement is not run a second time, and the rows the window read of it are written instead.
// The file is UTF-8 with a header line of the column names, fields quoted as RFC 4180 says
// (delimited_text.h), every line ended by CR LF; a NULL is an empty field and an empty text
// "", as the peers' CSV readers and writers keep them apart. The rows go to a temporary file
// that replaces the target only when complete, so a failure or a Stop leaves no half file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
#include "query/delimited_text.h"
#include "query/result_rows.h"

class IConnectionSource;
class IWorkWatcher;

// True when an export may run `statement` again without the record limit: one statement
// (nothing but blanks and ";" after a ";") that only reads, by the read-only check.
bool ExportRunsAgain(std::string_view statement);

// The export file being written. Every step raises std::system_error when the file cannot be
// created or written; until Commit the target is untouched.
class CExportFile {
  public:
    CExportFile(std::string path, ExportFormat format);

    void Open();
    void Header(const std::vector<std::string>& names);
    // The next field of the current row; invalid UTF-8 in `value` is written as U+FFFD.
    void Field(std::string_view value, bool isNull);
    void EndRow();
    // Replaces the target with what was written.
    void Commit();

  private:
    void Check(bool ok);
    void Flush();

    platform::AtomicFile file_;
    char separator_;
    bool firstField_ = true;
    std::string pending_;   // rows not yet handed to the file
    std::string repaired_;  // a value's valid text, when it needed repair
};

// Where the rows of an export came from.
enum class ExportSource {
    RanAgain,  // the statement ran again: every row it returns
    RowsRead,  // the rows the window read when it ran
};

struct ExportOutcome {
    ExportSource source = ExportSource::RanAgain;
    std::string path;
    std::uint64_t rows = 0;
    // RowsRead: some values were longer than what the window kept, and went out cut.
    bool valuesCut = false;
    // RowsRead of a plain read: there was no open connection to run it again on.
    bool notConnected = false;
    // The user stopped it; no file was written.
    bool stopped = false;
    // The stop cut the link to the server, which did not end the statement in time.
    bool connectionLost = false;
    // Why it failed (the database's or the file's reason); empty when the file was written.
    std::string failure;

    bool Written() const { return !stopped && failure.empty(); }
};

// What the export is asked to write.
struct ExportRequest {
    // The statement whose result is exported, and where the connection to run it again on
    // comes from; without one (not connected) only the rows read can be written.
    std::string statement;
    IConnectionSource* source = nullptr;
    // The rows the window read of it; null when it kept none.
    const CResultRows* rowsRead = nullptr;
    std::string path;
    ExportFormat format = ExportFormat::Csv;
    // Runs the export on the worker thread with progress and Stop; null: on this thread.
    IWorkWatcher* watcher = nullptr;
};

// Decides where the rows come from (ExportRunsAgain), writes the file and tells how it went.
// Never raises.
ExportOutcome ExportResult(const ExportRequest& request);

// The same, each source on its own.
ExportOutcome ExportStatement(IConnectionSource& source, IWorkWatcher* watcher,
                              const std::string& statement, const std::string& path,
                              ExportFormat format);
ExportOutcome ExportRows(const CResultRows& rows, IWorkWatcher* watcher, const std::string& label,
                         const std::string& path, ExportFormat format);

// The line the window shows afterwards: "Exported 12 rows to /home/u/result.csv", and for
// rows read, why the statement did not run again.
std::string ExportOutcomeText(const ExportOutcome& outcome);
