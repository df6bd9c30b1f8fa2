// The PostgreSQL provider: native libpq, "Provider=PostgreSQL;Data Source=<conninfo or URI>;".
//
// Rows stream in single-row mode: a result is never held whole in memory. A cursor stopped
// before its end either cancels the statement (a plain query outside a transaction block, where
// cancelling loses nothing) or reads the rest of the results and drops them (anything else, so
// that no completed change is rolled back by the cancel). A reader that wants only the first
// rows of a plain read gets them through a server-side cursor in one round trip instead
// (StartFirstRows), and nothing is cancelled. A run of many statements may send them ahead of
// their results (PgPipeline), each with a sync point of its own.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "ado/libpq_library.h"
#include "ado/providers/postgres_read_only.h"
#include "ado/providers/providers.h"
#include "ado/table_name.h"
#include "sql/lexer.h"

namespace ado {

namespace {

// libpq's functions; the first use (the first connect) loads the library, and a missing one
// fails that connect with the loader's reason.
const libpq::Functions& Pq() {
    static const libpq::Functions& functions = libpq::Load();
    return functions;
}

constexpr char kClosedText[] = "Operation is not allowed when the object is closed.";
constexpr char kLostText[] = "The connection to the PostgreSQL server was lost.";
constexpr char kCopyInText[] = "COPY FROM STDIN is not supported here: use COPY FROM a file.";
constexpr char kCopyOutText[] =
    "COPY TO STDOUT sends its rows to the client, which does not read them here: use SELECT "
    "or COPY TO a file.";
constexpr char kInterruptedText[] =
    "The recordset was closed because its connection ran another command.";

// How long a statement waits for the cancel request of the one before to be taken.
constexpr std::chrono::milliseconds kCancelSettle{250};

// Numeric columns without declared precision.
constexpr long kNumericDefaultPrecision = 18;

// libpq's text without its final line break, and each of its messages once: after a lost
// connection libpq reports the same message again for every step that met the closed socket.
// A message is a line with the indented lines that follow it.
std::string TrimmedMessage(const char* message) {
    std::string_view text = message ? message : "";
    std::vector<std::string_view> seen;
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        do {
            end = text.find('\n', end);
            end = end == std::string_view::npos ? text.size() : end + 1;
        } while (end < text.size() && (text[end] == '\t' || text[end] == ' '));
        std::string_view one = text.substr(start, end - start);
        while (!one.empty() && (one.back() == '\n' || one.back() == '\r')) one.remove_suffix(1);
        if (!one.empty() && std::find(seen.begin(), seen.end(), one) == seen.end()) {
            seen.push_back(one);
            if (!out.empty()) out += '\n';
            out += one;
        }
        start = end;
    }
    return out;
}

struct PgError {
    std::uint32_t code;
    std::string description;
    ErrorDiagnostics diagnostics;
};

std::uint32_t CodeOfState(const char* state) {
    // Only the server gives a SQLSTATE; an error without one is libpq's own, which it raises
    // when the connection is gone or unusable, even before PQstatus says so.
    if (state == nullptr) return kErrUnspecified;
    std::string_view s(state);
    if (s == "42P01") return kErrNoSuchTable;
    if (s.starts_with("23")) return kErrIntegrityViolation;
    if (s == "42501") return kErrPermissionDenied;
    return kErrInCommand;
}

// The error of a failed result: the server's primary message, coded by its SQLSTATE; a broken
// connection is a connection failure, outside the provider range.
PgError ErrorOf(PGconn* conn, const PGresult* result) {
    PgError error{kErrInCommand, {}, {}};
    const char* primary =
        result ? Pq().PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (primary != nullptr && *primary != '\0') {
        error.description = primary;
    } else if (result != nullptr && *Pq().PQresultErrorMessage(result) != '\0') {
        error.description = TrimmedMessage(Pq().PQresultErrorMessage(result));
    } else {
        error.description = TrimmedMessage(Pq().PQerrorMessage(conn));
    }
    // A FATAL error ends the session (the server terminated it): a lost connection too.
    const char* severity =
        result ? Pq().PQresultErrorField(result, PG_DIAG_SEVERITY_NONLOCALIZED) : nullptr;
    const bool fatal =
        severity && (std::strcmp(severity, "FATAL") == 0 || std::strcmp(severity, "PANIC") == 0);
    error.code =
        fatal || Pq().PQstatus(conn) == CONNECTION_BAD
            ? kErrUnspecified
            : CodeOfState(result ? Pq().PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr);
    if (error.code == kErrUnspecified && error.description.empty()) error.description = kLostText;
    if (result != nullptr) {
        const char* detail = Pq().PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL);
        const char* hint = Pq().PQresultErrorField(result, PG_DIAG_MESSAGE_HINT);
        if (detail != nullptr) error.diagnostics.detail = detail;
        if (hint != nullptr) error.diagnostics.hint = hint;
    }
    return error;
}

// Where a statement's error is placed: the characters of the text sent before the statement
// (-1: the text sent does not hold the statement) and the statement's own characters.
struct StatementPlace {
    long shift = -1;
    long characters = 0;
};

// The place the server gives for an error of the user's statement, moved to count from the
// statement's own start: the server counts characters from 1 in the whole text it was sent.
// What the provider sent after the statement (a line break) counts as its end.
void PlaceError(PgError& error, const PGresult* result, StatementPlace place) {
    const char* position = Pq().PQresultErrorField(result, PG_DIAG_STATEMENT_POSITION);
    if (position == nullptr || place.shift < 0) return;
    char* end = nullptr;
    const long at = std::strtol(position, &end, 10);
    if (end == position || *end != '\0' || at - 1 < place.shift) return;
    error.diagnostics.position = std::min(at - 1 - place.shift, place.characters);
}

[[noreturn]] void Raise(const PgError& error) {
    throw DataAccessError(error.code, error.description, error.diagnostics);
}

// A failure to hand a command to libpq: the connection is gone or unusable.
[[noreturn]] void RaiseSendFailure(PGconn* conn) {
    // A link the server closed shows as such only once libpq reads its end.
    Pq().PQconsumeInput(conn);
    std::string text = TrimmedMessage(Pq().PQerrorMessage(conn));
    throw DataAccessError(Pq().PQstatus(conn) == CONNECTION_BAD ? kErrUnspecified : kErrInCommand,
                          text.empty() ? kLostText : text);
}

// Ends a COPY the client cannot serve, so the connection leaves the copy state. Returns the
// error to report for it, if the server will not report one itself.
std::optional<PgError> SettleCopy(PGconn* conn, ExecStatusType status) {
    if (status == PGRES_COPY_IN) {
        // The server answers with an error result carrying this text.
        Pq().PQputCopyEnd(conn, kCopyInText);
        return std::nullopt;
    }
    if (status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
        char* buffer = nullptr;
        while (Pq().PQgetCopyData(conn, &buffer, 0) > 0) Pq().PQfreemem(buffer);
        if (status == PGRES_COPY_BOTH) Pq().PQputCopyEnd(conn, nullptr);
        return PgError{kErrInCommand, kCopyOutText, {}};
    }
    return std::nullopt;
}

// Hands the data of a COPY ... FROM STDIN to the server and ends it. A connection that fails
// on the way raises; the server's verdict on the data comes as the statement's result.
void FeedCopy(PGconn* conn, CopyInSource& source) {
    std::string chunk;
    constexpr std::size_t kLargest = std::size_t{1} << 30;
    while (source.Read(chunk)) {
        for (std::size_t at = 0; at < chunk.size(); at += kLargest) {
            const std::size_t size = std::min(kLargest, chunk.size() - at);
            if (Pq().PQputCopyData(conn, chunk.data() + at, static_cast<int>(size)) != 1) {
                RaiseSendFailure(conn);
            }
        }
    }
    if (Pq().PQputCopyEnd(conn, nullptr) != 1) RaiseSendFailure(conn);
}

// Reads every result still due on the connection. Returns the first error among them,
// leaving out cancellations when `cancelled`.
std::optional<PgError> Drain(PGconn* conn, bool cancelled, StatementPlace place = {}) {
    std::optional<PgError> first;
    while (PGresult* result = Pq().PQgetResult(conn)) {
        const ExecStatusType status = Pq().PQresultStatus(result);
        if (status == PGRES_FATAL_ERROR && !first) {
            const char* state = Pq().PQresultErrorField(result, PG_DIAG_SQLSTATE);
            if (!(cancelled && state && std::strcmp(state, "57014") == 0)) {
                first = ErrorOf(conn, result);
                PlaceError(*first, result, place);
            }
        }
        auto copyError = SettleCopy(conn, status);
        if (copyError && !first) first = copyError;
        Pq().PQclear(result);
        if (Pq().PQstatus(conn) == CONNECTION_BAD) {
            if (!first) first = PgError{kErrUnspecified, kLostText, {}};
            break;
        }
    }
    return first;
}

// The server refuses several statements in one extended-protocol command at its parse step,
// before running any of them; such a text goes again by the simple protocol.
bool IsSeveralCommandsRefusal(const PGresult* result) {
    const char* state = Pq().PQresultErrorField(result, PG_DIAG_SQLSTATE);
    const char* function = Pq().PQresultErrorField(result, PG_DIAG_SOURCE_FUNCTION);
    return state && function && std::strcmp(state, "42601") == 0 &&
           std::strcmp(function, "exec_parse_message") == 0;
}

}  // namespace

namespace {

// How a column's value becomes text and which variant it gives.
enum class Form : std::uint8_t {
    Text,     // checked UTF-8, a Text variant
    Ascii,    // the server's text as it is (digits, dates): a Text variant
    Integer,  // decimal digits: an Integer variant
    Real,     // the shortest text that reads back the same: a Real variant
    Boolean,  // "t"/"f": "True"/"False"
    Bytea,    // "\x..." hex: 0x and upper-case hex, a Binary variant
};

// How the defined size follows from the column's type modifier.
enum class SizeRule : std::uint8_t {
    Fixed,      // the size of the table
    Length,     // a declared length (varchar(30), char(5)); without one kLongDefinedSize
    Precision,  // a declared precision (numeric(10,2)); without one kNumericDefaultPrecision
};

struct PgType {
    Oid oid;
    int type;
    long size;
    SizeRule rule;
    Form form;
};

// Server type OIDs and what a user of the original component sees for them.
constexpr std::array kPgTypes{
    PgType{16, adBoolean, 2, SizeRule::Fixed, Form::Boolean},                     // bool
    PgType{17, adLongVarBinary, kLongDefinedSize, SizeRule::Fixed, Form::Bytea},  // bytea
    PgType{18, adChar, 1, SizeRule::Fixed, Form::Text},                           // "char"
    PgType{19, adVarChar, 63, SizeRule::Fixed, Form::Text},                       // name
    PgType{20, adBigInt, 8, SizeRule::Fixed, Form::Integer},                      // int8
    PgType{21, adSmallInt, 2, SizeRule::Fixed, Form::Integer},                    // int2
    PgType{23, adInteger, 4, SizeRule::Fixed, Form::Integer},                     // int4
    PgType{25, adLongVarChar, kLongDefinedSize, SizeRule::Fixed, Form::Text},     // text
    PgType{26, adUnsignedInt, 4, SizeRule::Fixed, Form::Integer},                 // oid
    PgType{114, adLongVarChar, kLongDefinedSize, SizeRule::Fixed, Form::Text},    // json
    PgType{142, adLongVarChar, kLongDefinedSize, SizeRule::Fixed, Form::Text},    // xml
    PgType{700, adSingle, 4, SizeRule::Fixed, Form::Real},                        // float4
    PgType{701, adDouble, 8, SizeRule::Fixed, Form::Real},                        // float8
    PgType{790, adCurrency, 8, SizeRule::Fixed, Form::Text},                      // money
    PgType{1042, adChar, 0, SizeRule::Length, Form::Text},                        // bpchar
    PgType{1043, adVarChar, 0, SizeRule::Length, Form::Text},                     // varchar
    PgType{1082, adDBDate, 6, SizeRule::Fixed, Form::Ascii},                      // date
    PgType{1083, adDBTime, 6, SizeRule::Fixed, Form::Ascii},                      // time
    PgType{1114, adDBTimeStamp, 16, SizeRule::Fixed, Form::Ascii},                // timestamp
    PgType{1184, adDBTimeStamp, 16, SizeRule::Fixed, Form::Ascii},                // timestamptz
    PgType{1266, adDBTime, 6, SizeRule::Fixed, Form::Ascii},                      // timetz
    PgType{1700, adNumeric, 0, SizeRule::Precision, Form::Ascii},                 // numeric
    PgType{2950, adGUID, 16, SizeRule::Fixed, Form::Ascii},                       // uuid
    PgType{3802, adLongVarChar, kLongDefinedSize, SizeRule::Fixed, Form::Text},   // jsonb
};

// Any other type (interval, arrays, enums, geometry...) reads as text; its modifier is no
// length of that text, so it counts as unbounded.
constexpr PgType kOtherType{0, adVarChar, kLongDefinedSize, SizeRule::Fixed, Form::Text};

ColumnInfo ColumnOf(const PGresult* result, int index, Form& form) {
    const Oid oid = Pq().PQftype(result, index);
    const int modifier = Pq().PQfmod(result, index);
    const PgType* entry = &kOtherType;
    for (const auto& candidate : kPgTypes) {
        if (candidate.oid == oid) {
            entry = &candidate;
            break;
        }
    }
    ColumnInfo info;
    const char* name = Pq().PQfname(result, index);
    info.name = name ? name : "";
    info.type = entry->type;
    switch (entry->rule) {
        case SizeRule::Fixed:
            info.definedSize = entry->size;
            break;
        case SizeRule::Length:
            // The modifier of a length-typed column is the length plus the 4-byte header.
            info.definedSize = modifier >= 4 ? modifier - 4 : kLongDefinedSize;
            break;
        case SizeRule::Precision:
            info.definedSize =
                modifier >= 4 ? ((modifier - 4) >> 16) & 0xFFFF : kNumericDefaultPrecision;
            break;
    }
    form = entry->form;
    return info;
}

bool IsHexBytea(const char* text, std::size_t size) {
    return size >= 2 && text[0] == '\\' && text[1] == 'x';
}

std::vector<std::uint8_t> ByteaValue(const char* text) {
    std::size_t length = 0;
    unsigned char* bytes =
        Pq().PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
    if (bytes == nullptr) throw DataAccessError(kErrUnspecified, "Out of memory reading bytea.");
    std::vector<std::uint8_t> value(bytes, bytes + length);
    Pq().PQfreemem(bytes);
    return value;
}

// True when the server's shortest float text is already the shared text form (AppendReal):
// plain notation not longer than the scientific notation of the same digits, since the shared
// form takes the shorter of the two and plain on a tie. Saves a parse and a format per value.
bool IsSharedRealForm(const char* text, std::size_t size) {
    std::size_t i = 0;
    const bool negative = size > 0 && text[0] == '-';
    if (negative) ++i;
    std::size_t digits = 0, integerDigits = 0, firstNonZero = 0, lastNonZero = 0;
    bool point = false, nonZero = false;
    for (; i < size; ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
            integerDigits = digits;
            continue;
        }
        if (c < '0' || c > '9') return false;  // an exponent, Infinity or NaN
        if (c != '0') {
            if (!nonZero) firstNonZero = digits;
            nonZero = true;
            lastNonZero = digits;
        }
        ++digits;
    }
    if (digits == 0) return false;
    if (!point) integerDigits = digits;
    if (!nonZero) return digits == 1 && !point;  // "0" or "-0"
    const std::size_t significant = lastNonZero - firstNonZero + 1;
    const long exponent = static_cast<long>(integerDigits) - 1 - static_cast<long>(firstNonZero);
    const std::size_t scientific = (negative ? 1 : 0) + significant + (significant > 1 ? 1 : 0) +
                                   2 + (exponent >= 100 || exponent <= -100 ? 3 : 2);
    return size <= scientific;
}

class PgCursor;

// The connection shared by the backend and its cursors; a cursor may outlive the backend.
struct PgSession {
    PGconn* conn = nullptr;
    // The cursor whose results are still arriving, if any: it must stop before the
    // connection takes another command.
    PgCursor* active = nullptr;
    // The server writes floats in their shortest exact form (version 12 on).
    bool shortestFloats = false;
    // The data of the next statement, if it is a COPY ... FROM STDIN; that statement takes it.
    std::shared_ptr<CopyInSource> copySource;
    // A first-rows read (StartFirstRows) is under way as a pipeline: the syncs still due,
    // and whether it opened the transaction it runs in.
    int pipelineSyncs = 0;
    bool ownTransaction = false;
    // What was open when the last statement was sent, for what a lost link took with it.
    PGTransactionStatusType transactionBefore = PQTRANS_IDLE;
    bool committing = false;
    // Where the user's statement is in the text sent, for the place of its error.
    StatementPlace place;
    // A file's statements sent ahead of their results (PgPipeline), oldest first; the bytes
    // of their texts; and the transaction state after the last result taken, as the server's
    // command tags tell it (libpq reports none while the pipeline is busy).
    struct Sent {
        std::size_t bytes = 0;
        long characters = 0;
        bool committing = false;
        bool rollbackTo = false;  // ROLLBACK TO a savepoint, or AND CHAIN: still in the block
        bool failed = false;      // the link failed as it was sent
    };
    std::deque<Sent> sent;
    std::size_t sentBytes = 0;
    bool sending = false;
    // The result being read is a pipelined statement's: its sync follows its results.
    bool syncDue = false;
    PGTransactionStatusType sentTransaction = PQTRANS_IDLE;
    // What the server said beside the results of the last statement (NOTICE, WARNING, ...),
    // the first kMaxNotices of them.
    std::vector<ServerNotice> notices;
    static constexpr std::size_t kMaxNotices = 1000;

    // The child process of the cancel request in flight, if any (see PgBackend::Cancel).
    std::mutex cancelMutex;
    pid_t cancelChild = -1;  // guarded by cancelMutex

    PGconn* Conn() const {
        if (conn == nullptr) throw DataAccessError(kErrObjectClosed, kClosedText);
        return conn;
    }
    void StopActive();
    // Ends a file's pipeline (EndPipeline) before a command that runs alone.
    void Ready() {
        StopActive();
        if (sending) EndPipeline();
    }
    void EndPipeline();
    void Finish();
    // Notes what the statement `sql` is sent into.
    void NoteStatement(std::string_view sql);
    ConnectionLoss Loss() const;
    // Reaps the child of the cancel request in flight, waiting for it up to `wait` and then
    // ending it. True when none is left.
    bool SettleCancel(std::chrono::milliseconds wait);
};

// Reads what is still due of a first-rows read, through its sync, and leaves pipeline mode;
// a transaction the read opened for itself is rolled back after an error, as the statement
// alone would have been. Returns the first error, leaving out cancellations when `cancelled`.
std::optional<PgError> DrainPipeline(PgSession& session, bool cancelled) {
    PGconn* conn = session.conn;
    std::optional<PgError> first;
    bool between = false;
    while (session.pipelineSyncs > 0 && Pq().PQpipelineStatus(conn) != PQ_PIPELINE_OFF) {
        PGresult* result = Pq().PQgetResult(conn);
        if (result == nullptr) {
            // Once between two commands of the pipeline; twice running, nothing more comes
            // (the commands could not all be sent).
            if (Pq().PQstatus(conn) == CONNECTION_BAD || between) break;
            between = true;
            continue;
        }
        between = false;
        const ExecStatusType status = Pq().PQresultStatus(result);
        if (status == PGRES_PIPELINE_SYNC) {
            --session.pipelineSyncs;
        } else if (status == PGRES_FATAL_ERROR && !first) {
            const char* state = Pq().PQresultErrorField(result, PG_DIAG_SQLSTATE);
            if (!(cancelled && state && std::strcmp(state, "57014") == 0)) {
                first = ErrorOf(conn, result);
            }
        }
        Pq().PQclear(result);
        if (Pq().PQstatus(conn) == CONNECTION_BAD) break;
    }
    session.pipelineSyncs = 0;
    const bool own = session.ownTransaction;
    session.ownTransaction = false;
    if (Pq().PQstatus(conn) == CONNECTION_BAD) {
        if (!first) first = PgError{kErrUnspecified, kLostText, {}};
        return first;
    }
    Pq().PQexitPipelineMode(conn);
    if (own && Pq().PQtransactionStatus(conn) == PQTRANS_INERROR)
        Pq().PQclear(Pq().PQexec(conn, "ROLLBACK"));
    return first;
}

// Reads what is left of a pipelined statement's results, through its sync. Returns the first
// error, leaving out cancellations when `cancelled`.
std::optional<PgError> DrainToSync(PgSession& session, bool cancelled) {
    PGconn* conn = session.conn;
    session.syncDue = false;
    std::optional<PgError> first;
    bool between = false;
    while (true) {
        PGresult* result = Pq().PQgetResult(conn);
        if (result == nullptr) {
            // Once at the end of the statement's results; twice, nothing more comes.
            if (Pq().PQstatus(conn) == CONNECTION_BAD || between) break;
            between = true;
            continue;
        }
        between = false;
        const ExecStatusType status = Pq().PQresultStatus(result);
        if (status == PGRES_PIPELINE_SYNC) {
            Pq().PQclear(result);
            break;
        }
        if (status == PGRES_FATAL_ERROR && !first) {
            const char* state = Pq().PQresultErrorField(result, PG_DIAG_SQLSTATE);
            if (!(cancelled && state && std::strcmp(state, "57014") == 0)) {
                first = ErrorOf(conn, result);
                PlaceError(*first, result, session.place);
            }
        }
        Pq().PQclear(result);
        if (Pq().PQstatus(conn) == CONNECTION_BAD) break;
    }
    if (Pq().PQstatus(conn) == CONNECTION_BAD && !first)
        first = PgError{kErrUnspecified, kLostText, {}};
    return first;
}

// Drain for whatever the connection has under way.
std::optional<PgError> DrainSession(PgSession& session, bool cancelled) {
    if (session.syncDue) return DrainToSync(session, cancelled);
    if (session.pipelineSyncs > 0) return DrainPipeline(session, cancelled);
    return Drain(session.conn, cancelled, session.place);
}

// What the start of a statement gave: its first result set (nullptr when it has none), and
// whether the reader may cancel it.
struct Started {
    PGresult* first = nullptr;
    bool cancellable = false;
};

// Sends `sql` in single-row mode and reads up to its first result set. Statements before it
// (in a text of several) have run; a fault raises, with the connection ready for the next one.
Started Start(PgSession& session, const std::string& sql) {
    // The COPY data handed over for this statement is its own from here, whatever comes.
    const std::shared_ptr<CopyInSource> copySource = std::move(session.copySource);
    PGconn* conn = session.Conn();
    session.Ready();
    // A cancel sent for the statement before must not reach this one: it has been taken by
    // the server once its request ends, and one that a slow server has not taken by now is
    // called off.
    session.SettleCancel(kCancelSettle);
    if (Pq().PQstatus(conn) == CONNECTION_BAD) RaiseSendFailure(conn);
    session.NoteStatement(sql);
    // Cancelling inside a transaction block would abort the whole transaction.
    const bool outsideTransaction = Pq().PQtransactionStatus(conn) == PQTRANS_IDLE;
    // Outside a transaction block the text goes first by the extended protocol, which refuses
    // a text of several statements before running any: that tells a lone statement (safe to
    // cancel when it only reads) from a text whose later statements must still run. Inside a
    // block that refusal would abort the transaction, and nothing is cancelled there anyway.
    bool several = !outsideTransaction;
    const int sent = several ? Pq().PQsendQuery(conn, sql.c_str())
                             : Pq().PQsendQueryParams(conn, sql.c_str(), 0, nullptr, nullptr,
                                                      nullptr, nullptr, 0);
    if (!sent) RaiseSendFailure(conn);
    Pq().PQsetSingleRowMode(conn);
    std::optional<PgError> copyError;
    bool copyFed = false;
    while (true) {
        PGresult* result = Pq().PQgetResult(conn);
        if (result == nullptr) {
            if (copyError) Raise(*copyError);
            return {};
        }
        const ExecStatusType status = Pq().PQresultStatus(result);
        if (status == PGRES_COPY_IN && copySource != nullptr) {
            Pq().PQclear(result);
            FeedCopy(conn, *copySource);
            copyFed = true;
            continue;
        }
        if (status == PGRES_COMMAND_OK && copyFed) {
            // "COPY n": the rows the server took.
            copyFed = false;
            copySource->Copied(std::atoll(Pq().PQcmdTuples(result)));
        }
        if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
            if (copyError) {
                Pq().PQclear(result);
                Drain(conn, false);
                Raise(*copyError);
            }
            return {result, outsideTransaction && !several && OnlyReads(sql)};
        }
        if (status == PGRES_FATAL_ERROR) {
            if (!several && IsSeveralCommandsRefusal(result)) {
                Pq().PQclear(result);
                Drain(conn, false);
                several = true;
                if (!Pq().PQsendQuery(conn, sql.c_str())) RaiseSendFailure(conn);
                Pq().PQsetSingleRowMode(conn);
                continue;
            }
            PgError error = ErrorOf(conn, result);
            PlaceError(error, result, session.place);
            Pq().PQclear(result);
            if (Pq().PQstatus(conn) != CONNECTION_BAD) Drain(conn, false);
            Raise(error);
        }
        auto settled = SettleCopy(conn, status);
        if (settled && !copyError) copyError = settled;
        Pq().PQclear(result);
    }
}

// The cursor of a first-rows read. A cursor of the user's of that name makes the read go alone.
constexpr char kFirstRowsCursor[] = "tarvolent_first_rows";

// Reads the first `rows` rows of `sql` in one round trip, on this connection alone: a cursor
// declared on the statement, fetched and closed, sent together as one pipeline, so that what
// the reader does not take is never computed and nothing needs cancelling. Outside a
// transaction block the read runs in a transaction of its own; inside the user's, it runs
// there, in a savepoint, so that a text the cursor refuses (several statements) can still go
// alone. An error of the statement leaves what the statement alone leaves: nothing outside a
// block, the user's transaction aborted inside one. Anything but a plain read of one statement
// goes by Start.
Started StartFirstRows(PgSession& session, const std::string& sql, std::size_t rows) {
    PGconn* conn = session.Conn();
    session.Ready();
    session.SettleCancel(kCancelSettle);
    if (Pq().PQstatus(conn) == CONNECTION_BAD) RaiseSendFailure(conn);
    const PGTransactionStatusType transaction = Pq().PQtransactionStatus(conn);
    if ((transaction != PQTRANS_IDLE && transaction != PQTRANS_INTRANS) ||
        !ReadsThroughCursor(sql)) {
        return Start(session, sql);
    }
    session.NoteStatement(sql);
    const bool own = transaction == PQTRANS_IDLE;
    const std::string name = kFirstRowsCursor;
    const std::string declare = "DECLARE " + name + " NO SCROLL CURSOR FOR ";
    // The DECLARE holds the statement after its ASCII start; the FETCH does not hold it.
    const StatementPlace inDeclare{static_cast<long>(declare.size()), session.place.characters};
    session.place.shift = -1;
    const std::string commands[] = {
        own ? "BEGIN" : "SAVEPOINT " + name,
        // A line break first: a line comment at the statement's end stays a comment.
        declare + sql + "\n",
        "FETCH FORWARD " + std::to_string(rows) + " FROM " + name,
        "CLOSE " + name,
        own ? "COMMIT" : "RELEASE SAVEPOINT " + name,
    };
    if (Pq().PQenterPipelineMode(conn) != 1) RaiseSendFailure(conn);
    session.pipelineSyncs = 1;
    session.ownTransaction = own;
    for (const std::string& command : commands) {
        if (!Pq().PQsendQueryParams(conn, command.c_str(), 0, nullptr, nullptr, nullptr, nullptr,
                                    0)) {
            DrainPipeline(session, false);
            RaiseSendFailure(conn);
        }
    }
    if (Pq().PQpipelineSync(conn) != 1) {
        DrainPipeline(session, false);
        RaiseSendFailure(conn);
    }
    int command = 0;  // whose results arrive
    while (true) {
        // Only the FETCH has rows; its rows come one at a time.
        if (command == 2) Pq().PQsetSingleRowMode(conn);
        PGresult* result = Pq().PQgetResult(conn);
        if (result == nullptr) {
            if (Pq().PQstatus(conn) == CONNECTION_BAD) {
                session.pipelineSyncs = 0;
                RaiseSendFailure(conn);
            }
            ++command;
            continue;
        }
        const ExecStatusType status = Pq().PQresultStatus(result);
        if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) return {result, false};
        if (status == PGRES_FATAL_ERROR) {
            PgError error = ErrorOf(conn, result);
            // Only the DECLARE holds the statement; the name and the prefix are ASCII.
            if (command == 1) PlaceError(error, result, inDeclare);
            const char* state = Pq().PQresultErrorField(result, PG_DIAG_SQLSTATE);
            // The cursor's own refusals, before anything of the statement ran: several
            // statements, or a cursor of that name already open.
            const bool refused =
                command == 1 && (IsSeveralCommandsRefusal(result) ||
                                 (state != nullptr && std::strcmp(state, "42P03") == 0));
            Pq().PQclear(result);
            DrainPipeline(session, false);
            if (Pq().PQstatus(conn) == CONNECTION_BAD) Raise(error);
            if (!refused) Raise(error);
            if (!own) {
                Pq().PQclear(Pq().PQexec(
                    conn,
                    ("ROLLBACK TO SAVEPOINT " + name + "; RELEASE SAVEPOINT " + name).c_str()));
            }
            return Start(session, sql);
        }
        // BEGIN, SAVEPOINT, DECLARE.
        Pq().PQclear(result);
    }
}

class PgCursor final : public detail::Cursor {
  public:
    // A cursor on a started statement whose first result set is `first`.
    PgCursor(std::shared_ptr<PgSession> session, const Started& started)
        : session_(std::move(session)), row_(started.first), cancellable_(started.cancellable) {
        TakeColumns(row_);
        if (Pq().PQresultStatus(row_) == PGRES_SINGLE_TUPLE) {
            pending_ = true;
            inSet_ = true;
            streaming_ = true;
            session_->active = this;
        } else {
            // A result set without rows: the rest of the text runs now.
            Pq().PQclear(row_);
            row_ = nullptr;
            FinishResults(false);
        }
    }

    // A cursor whose statement runs at the first fetch: a table opened for its columns reads
    // no row unless asked to.
    PgCursor(std::shared_ptr<PgSession> session, const PGresult* described, std::string sql)
        : session_(std::move(session)), deferredSql_(std::move(sql)) {
        TakeColumns(described);
    }

    ~PgCursor() override { Stop(); }

    bool HasResultSet() const override { return true; }
    const std::vector<ColumnInfo>& Columns() const override { return columns_; }

    bool Fetch() override {
        if (interrupted_) throw DataAccessError(kErrObjectClosed, interrupted_);
        if (!deferredSql_.empty()) return StartDeferred();
        if (pending_) {
            pending_ = false;
            return true;
        }
        ClearRow();
        if (!streaming_) return false;
        PGconn* conn = session_->conn;
        if (conn == nullptr) {
            streaming_ = false;
            session_->active = nullptr;
            throw DataAccessError(kErrObjectClosed, kClosedText);
        }
        PGresult* result = Pq().PQgetResult(conn);
        const ExecStatusType status = result ? Pq().PQresultStatus(result) : PGRES_TUPLES_OK;
        if (status == PGRES_SINGLE_TUPLE) {
            row_ = result;
            return true;
        }
        if (status == PGRES_FATAL_ERROR) {
            PgError error = ErrorOf(conn, result);
            PlaceError(error, result, session_->place);
            Pq().PQclear(result);
            inSet_ = false;
            if (Pq().PQstatus(conn) != CONNECTION_BAD) DrainSession(*session_, false);
            streaming_ = false;
            session_->active = nullptr;
            Raise(error);
        }
        // The end of the result set: the rest of the text runs before the last row is
        // reported read, and a fault there is reported.
        if (result) Pq().PQclear(result);
        inSet_ = false;
        FinishResults(true);
        return false;
    }

    Variant Value(std::size_t column) override {
        CheckRow();
        const int i = static_cast<int>(column);
        const libpq::Functions& pq = Pq();
        if (pq.PQgetisnull(row_, 0, i)) return Variant::Null();
        const char* text = pq.PQgetvalue(row_, 0, i);
        const auto size = static_cast<std::size_t>(pq.PQgetlength(row_, 0, i));
        switch (forms_[column]) {
            case Form::Integer: {
                std::int64_t value = 0;
                auto [end, ec] = std::from_chars(text, text + size, value);
                if (ec == std::errc() && end == text + size) return Variant::Integer(value);
                break;
            }
            case Form::Real: {
                double value = 0;
                if (ParseReal(text, size, value)) return Variant::Real(value);
                break;
            }
            case Form::Boolean:
                return Variant::Boolean(text[0] == 't');
            case Form::Bytea:
                return Variant::Binary(ByteaValue(text));
            case Form::Text:
            case Form::Ascii:
                break;
        }
        std::string out;
        AppendUtf8(out, std::string_view(text, size));
        return Variant::Text(std::move(out));
    }

    void AppendText(std::size_t column, std::string& out) override {
        CheckRow();
        const int i = static_cast<int>(column);
        const libpq::Functions& pq = Pq();
        const auto size = static_cast<std::size_t>(pq.PQgetlength(row_, 0, i));
        if (size == 0 && pq.PQgetisnull(row_, 0, i)) {
            out += kNullText;
            return;
        }
        const char* text = pq.PQgetvalue(row_, 0, i);
        switch (forms_[column]) {
            case Form::Integer:
            case Form::Ascii:
                // The server writes these in plain ASCII: decimal digits, ISO dates.
                out.append(text, size);
                return;
            case Form::Real: {
                if (session_->shortestFloats && IsSharedRealForm(text, size)) {
                    out.append(text, size);
                    return;
                }
                double value = 0;
                if (ParseReal(text, size, value)) {
                    AppendReal(out, value);
                    return;
                }
                break;
            }
            case Form::Boolean:
                out += text[0] == 't' ? "True" : "False";
                return;
            case Form::Bytea:
                if (IsHexBytea(text, size)) {
                    out.reserve(out.size() + size);
                    out += "0x";
                    for (std::size_t k = 2; k < size; ++k) {
                        const char c = text[k];
                        out += c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
                    }
                } else {
                    auto bytes = ByteaValue(text);
                    AppendHex(out, bytes.data(), bytes.size());
                }
                return;
            case Form::Text:
                if (checkedText_) {
                    out.append(text, size);
                    return;
                }
                break;
        }
        AppendUtf8(out, std::string_view(text, size));
    }

    void Close() override { Stop(); }

    // Ends the statement early: cancelled when that loses nothing, else its remaining
    // results are read and dropped. The connection is then ready for the next command.
    void Stop() {
        deferredSql_.clear();
        pending_ = false;
        ClearRow();
        EndStatement();
    }

    // Stopped because the connection takes another command or closes: the rows not read are
    // gone, and asking for them must not look like the end of the result. The current row
    // stays readable.
    void Interrupt(const char* reason) {
        if (!streaming_) return;
        EndStatement();
        interrupted_ = reason;
    }

  private:
    void EndStatement() {
        if (!streaming_) return;
        streaming_ = false;
        if (session_->active == this) session_->active = nullptr;
        PGconn* conn = session_->conn;
        if (conn == nullptr) return;
        bool cancelled = false;
        if (inSet_ && cancellable_) {
            if (PGcancel* cancel = Pq().PQgetCancel(conn)) {
                char buffer[256];
                cancelled = Pq().PQcancel(cancel, buffer, sizeof buffer) == 1;
                Pq().PQfreeCancel(cancel);
            }
        }
        inSet_ = false;
        DrainSession(*session_, cancelled);
    }

    static bool ParseReal(const char* text, std::size_t size, double& value) {
        auto [end, ec] = std::from_chars(text, text + size, value);
        return ec == std::errc() && end == text + size;
    }

    void TakeColumns(const PGresult* result) {
        // With the client encoding UTF8 the server checks every text it sends (even from an
        // SQL_ASCII database); a statement may have set another encoding.
        checkedText_ = session_->conn != nullptr &&
                       Pq().PQclientEncoding(session_->conn) == Pq().pg_char_to_encoding("UTF8");
        const int count = Pq().PQnfields(result);
        columns_.reserve(static_cast<std::size_t>(count));
        forms_.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            Form form = Form::Text;
            columns_.push_back(ColumnOf(result, i, form));
            forms_.push_back(form);
        }
    }

    bool StartDeferred() {
        std::string sql = std::move(deferredSql_);
        deferredSql_.clear();
        Started started = Start(*session_, sql);
        if (started.first == nullptr) return false;
        row_ = started.first;
        cancellable_ = started.cancellable;
        // The table may have changed since it was described: the rows tell their own columns.
        columns_.clear();
        forms_.clear();
        TakeColumns(row_);
        if (Pq().PQresultStatus(row_) != PGRES_SINGLE_TUPLE) {
            ClearRow();
            FinishResults(false);
            return false;
        }
        inSet_ = true;
        streaming_ = true;
        session_->active = this;
        return true;
    }

    // Reads what remains of the statement's results after its result set ended.
    void FinishResults(bool wasStreaming) {
        if (wasStreaming) {
            streaming_ = false;
            if (session_->active == this) session_->active = nullptr;
        }
        if (session_->conn == nullptr) return;
        if (auto error = DrainSession(*session_, false)) Raise(*error);
    }

    void CheckRow() const {
        if (row_ == nullptr) throw DataAccessError(kErrObjectClosed, kClosedText);
    }

    void ClearRow() {
        if (row_) {
            Pq().PQclear(row_);
            row_ = nullptr;
        }
    }

    std::shared_ptr<PgSession> session_;
    std::vector<ColumnInfo> columns_;
    std::vector<Form> forms_;
    PGresult* row_ = nullptr;
    std::string deferredSql_;
    bool cancellable_ = false;
    bool checkedText_ = false;           // text values arrive as valid UTF-8
    bool pending_ = false;               // row_ holds the first row, not yet handed out
    bool inSet_ = false;                 // rows of the result set are still arriving
    bool streaming_ = false;             // results of the statement are still due on the connection
    const char* interrupted_ = nullptr;  // why the connection stopped the statement
};

void PgSession::StopActive() {
    if (active) active->Interrupt(kInterruptedText);
    active = nullptr;
}

void PgSession::NoteStatement(std::string_view sql) {
    transactionBefore = Pq().PQtransactionStatus(conn);
    place.shift = 0;
    place.characters = 0;
    for (char c : sql) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++place.characters;
    }
    notices.clear();
    // The first word, after any comments: COMMIT or END ends the transaction.
    std::string_view word;
    bool first = true;
    sql::Lexer lexer(sql::Dialect::Postgres);
    lexer.Finish(sql, [&](const sql::Token& token) {
        if (!first || !sql::IsSignificant(token.kind)) return true;
        first = false;
        if (token.kind == sql::TokenKind::Word) word = sql::TextOf(sql, token);
        return true;
    });
    committing = sql::IsKeyword(word, "commit") || sql::IsKeyword(word, "end");
}

void PgSession::EndPipeline() {
    StopActive();
    if (conn == nullptr) return;
    if (syncDue) DrainToSync(*this, false);
    // What is still in flight runs on the server as sent; its results are dropped.
    while (!sent.empty()) {
        const bool failed = sent.front().failed;
        sent.pop_front();
        if (!failed && Pq().PQstatus(conn) != CONNECTION_BAD) {
            syncDue = true;
            DrainToSync(*this, false);
        }
    }
    sentBytes = 0;
    sending = false;
    if (Pq().PQstatus(conn) != CONNECTION_BAD) Pq().PQexitPipelineMode(conn);
}

ConnectionLoss PgSession::Loss() const {
    if (conn == nullptr) return ConnectionLoss::None;
    // A failure may have met the closed link before libpq read its end.
    if (Pq().PQstatus(conn) != CONNECTION_BAD) Pq().PQconsumeInput(conn);
    if (Pq().PQstatus(conn) != CONNECTION_BAD) return ConnectionLoss::None;
    if (transactionBefore == PQTRANS_INTRANS && committing) return ConnectionLoss::Commit;
    if (transactionBefore == PQTRANS_INTRANS || transactionBefore == PQTRANS_INERROR ||
        transactionBefore == PQTRANS_ACTIVE) {
        return ConnectionLoss::Transaction;
    }
    return ConnectionLoss::Idle;
}

bool PgSession::SettleCancel(std::chrono::milliseconds wait) {
    std::lock_guard<std::mutex> lock(cancelMutex);
    if (cancelChild <= 0) return true;
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
        int status = 0;
        const pid_t reaped = ::waitpid(cancelChild, &status, WNOHANG);
        // Reaped, or gone already (another part of the program reaped it).
        if (reaped == cancelChild || (reaped < 0 && errno != EINTR)) {
            cancelChild = -1;
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(cancelChild, SIGKILL);
    int status = 0;
    ::waitpid(cancelChild, &status, 0);
    cancelChild = -1;
    return true;
}

void PgSession::Finish() {
    if (active) active->Interrupt(kClosedText);
    active = nullptr;
    if (conn) {
        Pq().PQfinish(conn);
        conn = nullptr;
    }
}

// The first few words of a statement, after any comments, lower-cased.
std::vector<std::string> LeadingWords(std::string_view sql, std::size_t count) {
    std::vector<std::string> words;
    bool done = false;
    sql::Lexer lexer(sql::Dialect::Postgres);
    lexer.Finish(sql, [&](const sql::Token& token) {
        if (done || !sql::IsSignificant(token.kind)) return true;
        if (token.kind != sql::TokenKind::Word || words.size() >= count) {
            done = true;
            return true;
        }
        std::string word(sql::TextOf(sql, token));
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        words.push_back(std::move(word));
        return true;
    });
    return words;
}

// True when the text holds one command: no ";" outside its literals, quoted names, dollar
// strings and comments, and none of them left open. The extended protocol, which the pipeline
// speaks, refuses a text of several commands.
bool IsOneCommand(std::string_view sql) {
    bool one = true;
    sql::Lexer lexer(sql::Dialect::Postgres);
    lexer.Finish(sql, [&](const sql::Token& token) {
        if (!token.closed) one = false;
        if (token.kind != sql::TokenKind::Semicolon) return true;
        one = false;
        return false;
    });
    return one;
}

// A file's statements sent ahead of their results: each with a sync point of its own, so that
// each keeps its own result and error and its own implicit transaction, as when it runs alone;
// inside the user's BEGIN ... COMMIT an error aborts that transaction, and the statements after
// it fail as the server says, until its end. At most kMaxInFlight statements or kMaxBytes of
// their text are in flight.
class PgPipeline final : public detail::Pipeline {
  public:
    static constexpr std::size_t kMaxInFlight = 256;
    static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;

    explicit PgPipeline(std::shared_ptr<PgSession> session) : session_(std::move(session)) {}

    bool Takes(std::string_view statement) const override {
        if (statement.find('\0') != std::string_view::npos || !IsOneCommand(statement)) {
            return false;
        }
        // COPY speaks a protocol of its own; a plain read gets its first rows through a cursor
        // of its own, without reading the rest.
        const std::vector<std::string> words = LeadingWords(statement, 1);
        if (words.empty() || words[0] == "copy") return false;
        return !ReadsThroughCursor(statement);
    }

    bool HasRoom(std::size_t bytes) const override {
        const PgSession& s = *session_;
        return s.sent.empty() || (s.sent.size() < kMaxInFlight && s.sentBytes + bytes <= kMaxBytes);
    }

    std::size_t InFlight() const override { return session_->sent.size(); }

    void Send(const std::string& statement) override {
        PgSession& s = *session_;
        PGconn* conn = s.Conn();
        PgSession::Sent entry;
        entry.bytes = statement.size();
        for (char c : statement) {
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++entry.characters;
        }
        const std::vector<std::string> words = LeadingWords(statement, 4);
        const std::string first = words.empty() ? std::string() : words[0];
        entry.committing = first == "commit" || first == "end";
        if (first == "rollback" || first == "commit" || first == "end" || first == "abort") {
            for (std::size_t i = 1; i < words.size(); ++i) {
                if (words[i] == "to" || words[i] == "chain") entry.rollbackTo = true;
                if (words[i] == "no") break;
            }
        }
        if (!s.sending) {
            s.StopActive();
            if (s.syncDue) DrainToSync(s, false);
            // A cancel sent for the statement before must not reach these.
            s.SettleCancel(kCancelSettle);
            s.sentTransaction = Pq().PQtransactionStatus(conn);
            if (Pq().PQstatus(conn) == CONNECTION_BAD || Pq().PQenterPipelineMode(conn) != 1) {
                entry.failed = true;
            } else {
                s.sending = true;
            }
        }
        if (!entry.failed) {
            entry.failed = !Pq().PQsendQueryParams(conn, statement.c_str(), 0, nullptr, nullptr,
                                                   nullptr, nullptr, 0) ||
                           Pq().PQpipelineSync(conn) != 1;
        }
        s.sent.push_back(entry);
        s.sentBytes += entry.bytes;
    }

    std::unique_ptr<detail::Cursor> TakeResult() override {
        PgSession& s = *session_;
        PGconn* conn = s.Conn();
        if (s.sent.empty()) throw DataAccessError(kErrUnspecified, "No statement is in flight.");
        // The rows of the result before that were not read are dropped.
        s.StopActive();
        if (s.syncDue) DrainToSync(s, false);
        const PgSession::Sent entry = s.sent.front();
        s.sent.pop_front();
        s.sentBytes -= entry.bytes;
        s.notices.clear();
        s.place = {0, entry.characters};
        s.transactionBefore = s.sentTransaction;
        s.committing = entry.committing;
        if (entry.failed || Pq().PQstatus(conn) == CONNECTION_BAD) RaiseSendFailure(conn);
        s.syncDue = true;
        // Each statement of a pipeline asks for its rows one at a time before its first result.
        Pq().PQsetSingleRowMode(conn);
        PGresult* result = Pq().PQgetResult(conn);
        if (result == nullptr) {
            DrainToSync(s, false);
            RaiseSendFailure(conn);
        }
        const ExecStatusType status = Pq().PQresultStatus(result);
        if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
            return std::make_unique<PgCursor>(session_, Started{result, false});
        }
        if (status == PGRES_COMMAND_OK || status == PGRES_EMPTY_QUERY) {
            NoteTag(Pq().PQcmdStatus(result), entry);
            Pq().PQclear(result);
            if (auto error = DrainToSync(s, false)) Raise(*error);
            return detail::NoResultSet();
        }
        PgError error{kErrInCommand, {}, {}};
        if (status == PGRES_FATAL_ERROR) {
            error = ErrorOf(conn, result);
            PlaceError(error, result, s.place);
            // An error inside the user's transaction block aborts it.
            if (s.sentTransaction == PQTRANS_INTRANS) s.sentTransaction = PQTRANS_INERROR;
        } else {
            // COPY cannot reach here (Takes); anything else the pipeline cannot carry.
            auto settled = SettleCopy(conn, status);
            error = settled ? *settled : ErrorOf(conn, result);
        }
        Pq().PQclear(result);
        DrainToSync(s, false);
        Raise(error);
    }

    void End() override { session_->EndPipeline(); }

  private:
    // The transaction state that a command's tag leaves.
    void NoteTag(const char* tag, const PgSession::Sent& entry) {
        const std::string_view t = tag ? tag : "";
        PGTransactionStatusType& state = session_->sentTransaction;
        if (t == "BEGIN" || t == "START TRANSACTION") {
            state = PQTRANS_INTRANS;
        } else if ((t == "COMMIT" || t == "ROLLBACK") && entry.rollbackTo) {
            if (t == "ROLLBACK" && state == PQTRANS_INERROR) state = PQTRANS_INTRANS;
        } else if (t == "COMMIT" || t == "ROLLBACK" || t == "PREPARE TRANSACTION") {
            state = PQTRANS_IDLE;
        }
    }

    std::shared_ptr<PgSession> session_;
};

void IgnoreNotice(void*, const char*) {
    // Before the backend takes them, notices (of the connect) are not errors and nowhere to be
    // shown.
}

// A notice the server sends while a statement runs, kept for the user; it arrives on the
// thread that reads the statement's results, the one the connection is lent to.
void CollectNotice(void* arg, const PGresult* result) {
    auto& session = *static_cast<PgSession*>(arg);
    if (session.notices.size() >= PgSession::kMaxNotices) return;
    const char* severity = Pq().PQresultErrorField(result, PG_DIAG_SEVERITY);
    const char* primary = Pq().PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    if (primary == nullptr) return;
    try {
        session.notices.push_back(ServerNotice{severity ? severity : "NOTICE", primary});
    } catch (...) {
        // Without memory the notice is left out; the statement goes on.
    }
}

class PgBackend final : public detail::Backend {
  public:
    explicit PgBackend(PGconn* conn)
        : session_(std::make_shared<PgSession>()),
          pipeline_(session_),
          cancel_(Pq().PQgetCancel(conn)),
          // A socket of its own on the link: Abort cuts it even after libpq closed its own.
          link_(::fcntl(Pq().PQsocket(conn), F_DUPFD_CLOEXEC, 0)) {
        session_->conn = conn;
        Pq().PQsetNoticeReceiver(conn, CollectNotice, session_.get());
    }
    ~PgBackend() override {
        Close();
        session_->SettleCancel(std::chrono::milliseconds(0));
        if (cancel_) Pq().PQfreeCancel(cancel_);
        if (link_ >= 0) ::close(link_);
    }

    void Cancel() override {
        // PQcancel waits until the server's postmaster has taken the request: a far or frozen
        // server would hold the caller (the window's thread) as long. A child process sends it
        // instead (PQcancel is safe there, as in a signal handler), one request at a time; the
        // next statement waits for it to end.
        if (cancel_ == nullptr) return;
        std::lock_guard<std::mutex> lock(session_->cancelMutex);
        if (session_->cancelChild > 0) {
            int status = 0;
            if (::waitpid(session_->cancelChild, &status, WNOHANG) == 0) return;
            session_->cancelChild = -1;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            char reason[256];
            ::_exit(Pq().PQcancel(cancel_, reason, sizeof reason) == 1 ? 0 : 1);
        }
        if (child > 0) session_->cancelChild = child;
    }

    void Abort() override {
        // The worker waiting in libpq sees the link end at once and reports it lost; a cancel
        // request still under way is of no use any more.
        if (link_ >= 0) ::shutdown(link_, SHUT_RDWR);
        session_->SettleCancel(std::chrono::milliseconds(0));
    }

    std::unique_ptr<detail::Cursor> Execute(const std::string& statement) override {
        Started started = Start(*session_, statement);
        if (started.first == nullptr) return detail::NoResultSet();
        return std::make_unique<PgCursor>(session_, started);
    }

    std::unique_ptr<detail::Cursor> ExecuteReading(const std::string& statement,
                                                   std::size_t rowsWanted) override {
        Started started = StartFirstRows(*session_, statement, rowsWanted);
        if (started.first == nullptr) return detail::NoResultSet();
        return std::make_unique<PgCursor>(session_, started);
    }

    ConnectionLoss Loss() const override { return session_->Loss(); }

    // libpq's transaction status: inside a transaction block, or one that failed and waits
    // for its ROLLBACK.
    bool InTransaction() override {
        if (session_->conn == nullptr) return false;
        const PGTransactionStatusType status = Pq().PQtransactionStatus(session_->conn);
        return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
    }

    void EndTransaction(bool commit) override {
        Started started = Start(*session_, commit ? "COMMIT" : "ROLLBACK");
        if (started.first != nullptr) Pq().PQclear(started.first);
    }

    std::vector<ServerNotice> TakeNotices() override {
        std::vector<ServerNotice> taken;
        taken.swap(session_->notices);
        return taken;
    }

    std::unique_ptr<detail::Cursor> OpenTable(const std::string& name) override {
        PGconn* conn = session_->Conn();
        session_->Ready();
        // A name of the table tree may name its schema; each part is one identifier.
        const TableName table = ParseTableName(name);
        const std::string sql =
            "SELECT * FROM " +
            (table.schema.empty() ? std::string() : detail::QuoteIdentifier(table.schema) + ".") +
            detail::QuoteIdentifier(table.name);
        // Preparing and describing tells the columns without running the statement.
        PGresult* prepared = Pq().PQprepare(conn, "", sql.c_str(), 0, nullptr);
        Check(conn, prepared, PGRES_COMMAND_OK);
        Pq().PQclear(prepared);
        PGresult* described = Pq().PQdescribePrepared(conn, "");
        Check(conn, described, PGRES_COMMAND_OK);
        auto cursor = std::make_unique<PgCursor>(session_, described, sql);
        Pq().PQclear(described);
        return cursor;
    }

    std::unique_ptr<detail::Cursor> OpenTables() override {
        // What information_schema.tables shows the current user (owned, or with some
        // privilege), with the types the tree expects; other sessions' temporary tables and
        // TOAST tables left out. TABLE_VISIBLE: the plain name reaches the table (the first
        // of its name on the search path).
        return Execute(
            "SELECT n.nspname AS \"TABLE_SCHEMA\", c.relname AS \"TABLE_NAME\", "
            "CASE WHEN n.nspname IN ('pg_catalog', 'information_schema') THEN "
            "CASE WHEN c.relkind IN ('v', 'm') THEN 'SYSTEM VIEW' ELSE 'SYSTEM TABLE' END "
            "WHEN c.relkind IN ('v', 'm') THEN 'VIEW' "
            "WHEN c.relkind = 'f' THEN 'FOREIGN TABLE' "
            "ELSE 'TABLE' END AS \"TABLE_TYPE\", "
            "pg_catalog.pg_table_is_visible(c.oid) AS \"TABLE_VISIBLE\" "
            "FROM pg_catalog.pg_class c "
            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') "
            "AND n.nspname NOT LIKE 'pg!_toast%' ESCAPE '!' "
            "AND (n.nspname NOT LIKE 'pg!_temp!_%' ESCAPE '!' "
            "OR n.oid = pg_catalog.pg_my_temp_schema()) "
            "AND (pg_catalog.pg_has_role(c.relowner, 'USAGE') "
            "OR pg_catalog.has_table_privilege(c.oid, "
            "'SELECT, INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER') "
            "OR pg_catalog.has_any_column_privilege(c.oid, 'SELECT, INSERT, UPDATE, "
            "REFERENCES')) "
            "ORDER BY c.relname, n.nspname");
    }

    void Close() override { session_->Finish(); }

    sql::Dialect Dialect() const override { return sql::Dialect::Postgres; }
    bool TakesCopyData() const override { return true; }
    void SetCopyInSource(std::shared_ptr<CopyInSource> source) override {
        session_->copySource = std::move(source);
    }

    void SetShortestFloats(bool shortest) { session_->shortestFloats = shortest; }

    detail::Pipeline* StatementPipeline() override { return &pipeline_; }

  private:
    static void Check(PGconn* conn, PGresult* result, ExecStatusType expected) {
        if (result != nullptr && Pq().PQresultStatus(result) == expected) return;
        PgError error = ErrorOf(conn, result);
        if (result) Pq().PQclear(result);
        Raise(error);
    }

    std::shared_ptr<PgSession> session_;
    PgPipeline pipeline_;
    PGcancel* cancel_;
    int link_;
};

}  // namespace

namespace detail {

std::unique_ptr<Backend> OpenPostgres(const ConnectionString& cs, const std::string& userId,
                                      const platform::SecretText& password) {
    std::string dataSource(TrimBlanks(cs.Get("Data Source").value_or("")));
    if (dataSource.empty()) {
        throw DataAccessError(kErrUnspecified,
                              "The PostgreSQL data source is empty: type a conninfo such as "
                              "host=localhost dbname=sales, or a postgresql:// URI.");
    }
    // The data source expands in place of dbname: keys before it are defaults it may
    // override (the connect timeout), keys after it win over it (user, password, encoding).
    std::vector<const char*> keys{"connect_timeout", "dbname"};
    std::vector<const char*> values{"10", dataSource.c_str()};
    if (!userId.empty()) {
        keys.push_back("user");
        values.push_back(userId.c_str());
    }
    if (!password.empty()) {
        // libpq keeps a copy of its own for the connection's life (PQpass).
        keys.push_back("password");
        values.push_back(password.c_str());
    }
    keys.push_back("client_encoding");
    values.push_back("UTF8");
    keys.push_back(nullptr);
    values.push_back(nullptr);

    PGconn* conn = Pq().PQconnectdbParams(keys.data(), values.data(), 1);
    if (conn == nullptr) {
        throw DataAccessError(kErrUnspecified, "Out of memory connecting to PostgreSQL.");
    }
    if (Pq().PQstatus(conn) != CONNECTION_OK) {
        std::string message = TrimmedMessage(Pq().PQerrorMessage(conn));
        Pq().PQfinish(conn);
        throw DataAccessError(kErrUnspecified, message);
    }
    Pq().PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
    // The value texts rely on these forms: ISO dates, hex bytea, floats that read back exactly.
    // And a cursor is planned as its statement alone is (not for its first rows), so that the
    // first rows read through one are the rows the statement gives first; that one goes apart,
    // after a sync of its own, so that a server without the setting still serves. Both in one
    // round trip.
    const char* const required[] = {"SET DateStyle = ISO", "SET bytea_output = hex",
                                    "SET extra_float_digits = 3"};
    bool sent = Pq().PQenterPipelineMode(conn) == 1;
    for (const char* command : required) {
        sent =
            sent && Pq().PQsendQueryParams(conn, command, 0, nullptr, nullptr, nullptr, nullptr, 0);
    }
    sent = sent && Pq().PQpipelineSync(conn) == 1 &&
           Pq().PQsendQueryParams(conn, "SET cursor_tuple_fraction = 1", 0, nullptr, nullptr,
                                  nullptr, nullptr, 0) &&
           Pq().PQpipelineSync(conn) == 1;
    std::string failure;
    int syncs = sent ? 2 : 0;
    bool between = false;
    while (syncs > 0) {
        PGresult* result = Pq().PQgetResult(conn);
        if (result == nullptr) {
            if (Pq().PQstatus(conn) == CONNECTION_BAD || between) break;
            between = true;
            continue;
        }
        between = false;
        const ExecStatusType status = Pq().PQresultStatus(result);
        if (status == PGRES_PIPELINE_SYNC) {
            --syncs;
        } else if (status == PGRES_FATAL_ERROR && syncs == 2 && failure.empty()) {
            failure = ErrorOf(conn, result).description;
        }
        Pq().PQclear(result);
    }
    if (!sent || syncs > 0 || !failure.empty() || Pq().PQexitPipelineMode(conn) != 1) {
        if (failure.empty()) failure = TrimmedMessage(Pq().PQerrorMessage(conn));
        Pq().PQfinish(conn);
        throw DataAccessError(kErrUnspecified, failure.empty() ? kLostText : failure);
    }
    auto backend = std::make_unique<PgBackend>(conn);
    backend->SetShortestFloats(Pq().PQserverVersion(conn) >= 120000);
    return backend;
}

}  // namespace detail

}  // namespace ado
