#include "authoring/sql_file_runner.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>

#include "platform/input_file.h"
#include "platform/worker_threads.h"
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

SqlFileRunResult Stopped(ISqlFileTarget& target) {
    target.Report(kSqlFileStoppedLine);
    return SqlFileRunResult::Done;
}

}  // namespace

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
    struct stat info {};
    const std::uint64_t total =
        ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;

    const sql::Dialect dialect = target.Dialect();
    // Each statement runs on a worker: one thread serves them all, instead of one each.
    platform::CWorkerThreads::KeepScope keepWorkers(platform::CWorkerThreads::OfProgram());
    const auto reader = std::make_shared<PieceReader>(std::move(file), dialect);
    std::uint64_t done = 0;
    std::uint64_t shown = 0;
    FilePiece piece;
    while (reader->Next(piece, done)) {
        if (done != shown) {
            shown = done;
            target.Progress(done, total);
        }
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
    if (done != shown) target.Progress(done, total);
    if (!reader->Error().empty()) target.Report(platform::CouldNotReadText(path, reader->Error()));
    return SqlFileRunResult::Done;
}

}  // namespace authoring
