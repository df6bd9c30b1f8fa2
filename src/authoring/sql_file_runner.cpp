#include "authoring/sql_file_runner.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace authoring {

namespace {

bool IsWordChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) != 0 || c == '_' || u >= 0x80;
}

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

void SqlStatementSplitter::Reset() {
    piece_.clear();
    state_ = State::Normal;
    lastNormal_ = std::string::npos;
    bodyStart_ = 0;
    tag_.clear();
    word_.clear();
    wordCount_ = 0;
    isCreate_ = sawTemp_ = isTrigger_ = sawBegin_ = false;
}

void SqlStatementSplitter::EndWord() {
    if (word_.empty()) return;
    ++wordCount_;
    if (wordCount_ == 1) {
        isCreate_ = word_ == "create";
    } else if (isCreate_ && !isTrigger_) {
        if (wordCount_ == 2 && (word_ == "temp" || word_ == "temporary")) {
            sawTemp_ = true;
        } else if (word_ == "trigger" && wordCount_ == (sawTemp_ ? 3 : 2)) {
            isTrigger_ = true;
        }
    } else if (isTrigger_ && word_ == "begin") {
        sawBegin_ = true;
    }
    word_.clear();
}

bool SqlStatementSplitter::TriggerNeedsMore() const {
    if (!isTrigger_ || !sawBegin_) return false;
    // The body's own ";" end its statements; the trigger ends with END and ";".
    std::string text = piece_;
    text.push_back(';');
    return sqlite3_complete(text.c_str()) == 0;
}

bool SqlStatementSplitter::Step(char c) {
    switch (state_) {
        case State::Normal: {
            const bool afterNormal =
                lastNormal_ != std::string::npos && lastNormal_ + 1 == piece_.size();
            const char previous = afterNormal ? piece_.back() : '\0';
            if (IsWordChar(c)) {
                if (word_.size() < 16) word_.push_back(Lower(c));
            } else {
                EndWord();
            }
            if (c == ';') {
                if (!TriggerNeedsMore()) return true;
            } else if (c == '\'') {
                state_ = State::Single;
            } else if (c == '"') {
                state_ = State::Double;
            } else if (c == '-' && previous == '-') {
                state_ = State::LineComment;
            } else if (c == '*' && previous == '/') {
                state_ = State::BlockComment;
                bodyStart_ = piece_.size() + 1;
            } else if (c == '$' && !(afterNormal && (IsWordChar(previous) || previous == '$'))) {
                state_ = State::DollarTag;
                tag_ = "$";
            }
            piece_.push_back(c);
            lastNormal_ = state_ == State::Normal ? piece_.size() - 1 : std::string::npos;
            return false;
        }
        case State::Single:
            piece_.push_back(c);
            if (c == '\'') state_ = State::Normal;
            return false;
        case State::Double:
            piece_.push_back(c);
            if (c == '"') state_ = State::Normal;
            return false;
        case State::LineComment:
            piece_.push_back(c);
            if (c == '\n') state_ = State::Normal;
            return false;
        case State::BlockComment:
            piece_.push_back(c);
            if (c == '/' && piece_.size() >= bodyStart_ + 2 && piece_[piece_.size() - 2] == '*') {
                state_ = State::Normal;
            }
            return false;
        case State::DollarTag: {
            const bool first = tag_.size() == 1;
            if (c == '$') {
                tag_.push_back(c);
                piece_.push_back(c);
                state_ = State::Dollar;
                bodyStart_ = piece_.size();
                return false;
            }
            if (IsWordChar(c) && !(first && std::isdigit(static_cast<unsigned char>(c)))) {
                tag_.push_back(c);
                piece_.push_back(c);
                return false;
            }
            // Not a tag after all ($1, a lone $): the character counts as ordinary text.
            state_ = State::Normal;
            tag_.clear();
            lastNormal_ = std::string::npos;
            return Step(c);
        }
        case State::Dollar:
            piece_.push_back(c);
            if (c == '$' && piece_.size() >= bodyStart_ + tag_.size() &&
                piece_.compare(piece_.size() - tag_.size(), tag_.size(), tag_) == 0) {
                state_ = State::Normal;
                tag_.clear();
            }
            return false;
    }
    return false;
}

std::string SqlStatementSplitter::Finish() {
    if (pendingCr_) {
        pendingCr_ = false;
        Step('\r');
    }
    std::string rest;
    rest.swap(piece_);
    Reset();
    return rest;
}

bool IsStatementToRun(std::string_view piece) {
    std::size_t characters = 0;
    bool content = false;
    for (char c : piece) {
        // A UTF-8 sequence counts once: its continuation bytes are not characters.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') content = true;
    }
    return characters >= 2 && content;
}

std::string SqlFileReportLine(int rows) {
    if (rows == -1) return "error in query";
    if (rows == 0) return "query OK - no records returned";
    return "query OK - " + std::to_string(rows) + "\trecords returned";
}

bool StatementMayChangeTables(std::string_view statement) {
    auto contains = [statement](std::string_view word) {
        return std::search(statement.begin(), statement.end(), word.begin(), word.end(),
                           [](char a, char b) { return Lower(a) == b; }) != statement.end();
    };
    return contains("create") || contains("drop");
}

SqlFileRunResult RunSqlFileStatements(const std::string& path, bool connected,
                                      ISqlFileTarget& target) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!connected) {
        target.ShowMessage(kIdsSqlFileNotConnected);
        return SqlFileRunResult::NotConnected;
    }
    if (!file) {
        target.ShowMessage(kIdsSqlFileOpenError);
        return SqlFileRunResult::OpenError;
    }
    struct stat info {};
    const std::uint64_t total =
        ::fstat(::fileno(file.get()), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;

    bool stopped = false;
    auto stop = [&target, &stopped] {
        target.Report(kSqlFileStoppedLine);
        stopped = true;
        return false;
    };
    auto run = [&target, &stopped, &stop](const std::string& piece) {
        if (stopped) return false;
        if (!IsStatementToRun(piece)) return true;
        // A Stop that came between two statements: the next one does not start.
        if (target.RunStopped()) return stop();
        const int rows = target.RunStatement(piece);
        if (rows == -1 && target.StatementStopped()) return stop();
        target.Report(SqlFileReportLine(rows));
        if (rows == -1 && target.ConnectionLost()) {
            target.Report(kSqlFileLostLine);
            stopped = true;
            return false;
        }
        if (rows != -1 && StatementMayChangeTables(piece)) target.RefreshTables();
        // Stopped while a statement ended on its own: the run ends after it.
        if (target.RunStopped()) return stop();
        return true;
    };

    SqlStatementSplitter splitter;
    // Small reads keep the progress close to the statement being run.
    char buffer[8192];
    std::uint64_t done = 0;
    while (true) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        if (n == 0) break;
        const bool more = splitter.Feed(std::string_view(buffer, n), run);
        done += n;
        target.Progress(done, total);
        if (!more) break;
    }
    if (!stopped) run(splitter.Finish());
    return SqlFileRunResult::Done;
}

}  // namespace authoring
