#include "query/result_export.h"

#include <exception>
#include <functional>
#include <system_error>

#include "ado/ado.h"
#include "ado/providers/postgres_read_only.h"
#include "query/background_run.h"
#include "query/cell_text.h"
#include "query/execute_report.h"
#include "query/result_texts.h"

namespace {

// How much of the file waits in memory before it goes to the file.
constexpr std::size_t kPendingBytes = std::size_t{256} << 10;

// The file's own text ("cannot write /d/a.csv: No space left on device") without the reason
// that std::system_error appends a second time.
std::string FileErrorText(const std::system_error& error) {
    std::string text = error.what();
    const std::string repeated = ": " + error.code().message();
    if (text.size() > repeated.size() &&
        text.compare(text.size() - repeated.size(), repeated.size(), repeated) == 0) {
        text.resize(text.size() - repeated.size());
    }
    return text;
}

// Nothing but blanks and ";" from `from` on.
bool OnlyEndsFrom(std::string_view text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c != ';' && c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v') {
            return false;
        }
    }
    return true;
}

// Runs `work` on the worker while `watcher` keeps the window alive, or here without one; the
// work gets the worker's side (null here) to count rows and see a Stop, and the connection
// lent by `source` (null without one). Fills in how it went.
void RunExportWork(IWorkWatcher* watcher, const std::string& label, IConnectionSource* source,
                   const std::function<void(CWorkRun::Side*, ado::Connection*)>& work,
                   ExportOutcome& outcome) {
    try {
        if (watcher == nullptr) {
            if (source == nullptr) {
                work(nullptr, nullptr);
            } else {
                ado::ConnectionLease lease = source->LeaseConnection();
                work(nullptr, &*lease);
            }
            return;
        }
        // The run is joined before this returns (it is never given up), so the work may use
        // the caller's objects.
        CWorkRun run(label);
        if (source == nullptr) {
            run.Start([&work](CWorkRun::Side& side) {
                work(&side, nullptr);
                return 0;
            });
        } else {
            run.Start(source->LeaseConnection(),
                      [&work](CWorkRun::Side& side, ado::Connection& connection) {
                          work(&side, &connection);
                          return 0;
                      });
        }
        watcher->Watch(run);
        try {
            run.Result();
        } catch (...) {
            if (run.LinkCut() && source != nullptr) {
                outcome.connectionLost = true;
                source->ConnectionLost();
            }
            if (run.UserStopped()) {
                outcome.stopped = true;
                return;
            }
            throw;
        }
    } catch (const ado::DataAccessError& error) {
        outcome.failure = error.Description().empty() ? error.Message() : error.Description();
    } catch (const std::system_error& error) {
        outcome.failure = FileErrorText(error);
    } catch (const std::exception& error) {
        outcome.failure = error.what();
    }
}

void StopWhenAsked(const CWorkRun::Side* side) {
    if (side != nullptr && side->StopRequested()) {
        throw ado::DataAccessError(ado::kErrUnspecified, kStoppedText);
    }
}

}  // namespace

bool ExportRunsAgain(std::string_view statement) {
    // A second statement after a ";" would run again too: such a text is not a plain read,
    // whatever its first statement is. A ";" inside a literal counts the same way, which
    // errs towards not running the text again.
    const std::size_t semicolon = statement.find(';');
    if (semicolon != std::string_view::npos && !OnlyEndsFrom(statement, semicolon)) return false;
    return ado::OnlyReads(statement);
}

// ---- the file ---------------------------------------------------------------------------

CExportFile::CExportFile(std::string path, ExportFormat format)
    : file_(std::move(path)), separator_(SeparatorOf(format)) {}

void CExportFile::Check(bool ok) {
    if (!ok) throw std::system_error(file_.ErrorNumber(), std::generic_category(), file_.Error());
}

void CExportFile::Open() {
    Check(file_.Open());
    pending_.clear();
    pending_.reserve(kPendingBytes + 4096);
    firstField_ = true;
}

void CExportFile::Header(const std::vector<std::string>& names) {
    for (const std::string& name : names) Field(name, false);
    EndRow();
}

void CExportFile::Field(std::string_view value, bool isNull) {
    if (!firstField_) pending_ += separator_;
    firstField_ = false;
    // A NULL is an empty field; an empty text is "" so that it reads back apart from NULL.
    if (isNull) return;
    if (value.empty()) {
        pending_ += "\"\"";
        return;
    }
    // One pass decides for most values: plain ASCII goes as it is.
    const FieldScan scan = ScanField(value, separator_);
    if (!scan.quote && !scan.nonAscii) {
        pending_.append(value.data(), value.size());
        return;
    }
    if (scan.nonAscii) {
        repaired_.assign(value.data(), value.size());
        RepairCellText(repaired_);
        value = repaired_;
    }
    AppendField(pending_, value, separator_, true);
}

void CExportFile::EndRow() {
    pending_ += "\r\n";
    firstField_ = true;
    if (pending_.size() >= kPendingBytes) Flush();
}

void CExportFile::Flush() {
    Check(file_.Write(pending_));
    pending_.clear();
}

void CExportFile::Commit() {
    Flush();
    Check(file_.Commit());
}

// ---- the two sources ----------------------------------------------------------------------

ExportOutcome ExportStatement(IConnectionSource& source, IWorkWatcher* watcher,
                              const std::string& statement, const std::string& path,
                              ExportFormat format) {
    ExportOutcome outcome;
    outcome.source = ExportSource::RanAgain;
    outcome.path = path;
    std::uint64_t rows = 0;
    RunExportWork(
        watcher, statement, &source,
        [&](CWorkRun::Side* side, ado::Connection* connection) {
            CExportFile file(path, format);
            file.Open();
            StopWhenAsked(side);
            long recordsAffected = 0;  // asked for, never read
            ado::RecordsetPtr recordset =
                connection->Execute(statement, &recordsAffected, ado::adCmdUnspecified);
            bool eof = recordset->IsEOF();
            ado::Fields fields = recordset->GetFields();
            std::vector<ado::Field> columns;
            std::vector<std::string> names;
            for (long i = 0; i < fields.Count(); ++i) {
                columns.push_back(fields.Item(i));
                names.push_back(columns.back().Name());
                FitCellText(names.back(), UINT32_MAX);
            }
            file.Header(names);
            std::string cell;
            while (!eof) {
                for (const ado::Field& column : columns) {
                    cell.clear();
                    column.AppendText(cell);
                    file.Field(cell, cell == ado::kNullText && column.Value().IsNull());
                }
                file.EndRow();
                ++rows;
                // The indicator's count, a few rows at a time.
                if (side != nullptr && rows % 64 == 0) {
                    side->CountRows(64);
                    StopWhenAsked(side);
                }
                recordset->MoveNext();
                eof = recordset->IsEOF();
            }
            if (side != nullptr) side->CountRows(rows % 64);
            recordset->Close();
            file.Commit();
        },
        outcome);
    outcome.rows = rows;
    return outcome;
}

ExportOutcome ExportRows(const CResultRows& rows, IWorkWatcher* watcher, const std::string& label,
                         const std::string& path, ExportFormat format) {
    ExportOutcome outcome;
    outcome.source = ExportSource::RowsRead;
    outcome.path = path;
    std::uint64_t written = 0;
    bool cut = false;
    RunExportWork(
        watcher, label, nullptr,
        [&](CWorkRun::Side* side, ado::Connection*) {
            CExportFile file(path, format);
            file.Open();
            file.Header(rows.Names());
            for (long row = 0; row < rows.Rows(); ++row) {
                for (long column = 0; column < rows.Columns(); ++column) {
                    file.Field(rows.Whole(row, column), rows.IsNull(row, column));
                    if (rows.WholeLost(row, column)) cut = true;
                }
                file.EndRow();
                ++written;
                if (side != nullptr) side->CountRow();
                StopWhenAsked(side);
            }
            file.Commit();
        },
        outcome);
    outcome.rows = written;
    outcome.valuesCut = cut;
    return outcome;
}

ExportOutcome ExportResult(const ExportRequest& request) {
    const bool runsAgain = ExportRunsAgain(request.statement);
    if (runsAgain && request.source != nullptr) {
        return ExportStatement(*request.source, request.watcher, request.statement, request.path,
                               request.format);
    }
    if (request.rowsRead != nullptr) {
        ExportOutcome outcome = ExportRows(*request.rowsRead, request.watcher, request.statement,
                                           request.path, request.format);
        outcome.notConnected = runsAgain;
        return outcome;
    }
    // A plain read whose rows were not kept, and no connection to run it on.
    ExportOutcome outcome;
    outcome.path = request.path;
    outcome.failure = std::string(kTextNotConnected);
    return outcome;
}

std::string ExportOutcomeText(const ExportOutcome& outcome) {
    if (outcome.stopped) {
        return std::string("Export stopped: no file was written") +
               (outcome.connectionLost ? std::string(". ") + kConnectionLostText : "");
    }
    if (!outcome.failure.empty()) return "Export failed: " + outcome.failure;
    if (outcome.source == ExportSource::RanAgain) {
        return "Exported " + RowsText(outcome.rows) + " to " + outcome.path;
    }
    std::string text =
        "Exported the " + RowsText(outcome.rows) +
        (outcome.rows == 1 ? " that was read to " : " that were read to ") + outcome.path +
        (outcome.notConnected ? ": there is no connection to run the statement again on"
                              : ": the statement is not a plain read, so it did not run again");
    if (outcome.valuesCut) text += "; some long values are cut as the window kept them";
    return text;
}
