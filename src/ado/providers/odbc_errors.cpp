// The driver's diagnostics, and what they mean to the program: the error code of a failure.
#include <algorithm>
#include <array>
#include <cstring>

#include "ado/providers/odbc_internal.h"

namespace ado::detail::odbc {

namespace {

// One diagnostic record: false when there is none. `state` gets the SQLSTATE, `line` the
// message in UTF-8.
bool ReadRecord(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record, bool wide,
                std::string& state, std::string& line) {
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    state.clear();
    line.clear();
    if (wide) {
        std::vector<SQLWCHAR> message(1024);
        SQLWCHAR code[6] = {};
        SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, code, &native, message.data(),
                                      static_cast<SQLSMALLINT>(message.size()), &length);
        if (rc == SQL_SUCCESS_WITH_INFO && static_cast<std::size_t>(length) >= message.size()) {
            message.resize(static_cast<std::size_t>(length) + 1);
            rc = SQLGetDiagRecW(handleType, handle, record, code, &native, message.data(),
                                static_cast<SQLSMALLINT>(message.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc)) return false;
        state = Narrow(code, 5);
        line = Narrow(message.data(),
                      std::min<std::size_t>(std::max<SQLSMALLINT>(length, 0), message.size() - 1));
        return true;
    }
    std::vector<SQLCHAR> message(1024);
    SQLCHAR code[6] = {};
    SQLRETURN rc = SQLGetDiagRec(handleType, handle, record, code, &native, message.data(),
                                 static_cast<SQLSMALLINT>(message.size()), &length);
    if (rc == SQL_SUCCESS_WITH_INFO && static_cast<std::size_t>(length) >= message.size()) {
        message.resize(static_cast<std::size_t>(length) + 1);
        rc = SQLGetDiagRec(handleType, handle, record, code, &native, message.data(),
                           static_cast<SQLSMALLINT>(message.size()), &length);
    }
    if (!SQL_SUCCEEDED(rc)) return false;
    // A SQLSTATE is five ASCII characters.
    state.assign(reinterpret_cast<const char*>(code),
                 strnlen(reinterpret_cast<const char*>(code), 5));
    line = NarrowMessage(std::string_view(
        reinterpret_cast<const char*>(message.data()),
        std::min<std::size_t>(std::max<SQLSMALLINT>(length, 0), message.size() - 1)));
    return true;
}

}  // namespace

Diagnostics ReadDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle, bool wide) {
    Diagnostics result;
    if (handle == SQL_NULL_HANDLE) return result;
    std::string state, line;
    for (SQLSMALLINT record = 1; ReadRecord(handleType, handle, record, wide, state, line);
         ++record) {
        if (record == 1) result.state = state;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        // Some drivers repeat a message in several records; once is enough to read.
        if (line.empty() || result.text.find(line) != std::string::npos) continue;
        if (!result.text.empty()) result.text += '\n';
        result.text += line;
    }
    return result;
}

std::vector<ServerNotice> ReadNotices(SQLHSTMT stmt, bool wide) {
    std::vector<ServerNotice> notices;
    std::string state, line;
    for (SQLSMALLINT record = 1; ReadRecord(SQL_HANDLE_STMT, stmt, record, wide, state, line);
         ++record) {
        if (state != "00000") continue;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        // "NOTICE: text": the severity the server named, then its message.
        const std::size_t colon = line.find(": ");
        const bool named = colon != std::string::npos && colon > 0 &&
                           std::all_of(line.begin(), line.begin() + static_cast<long>(colon),
                                       [](char c) { return c >= 'A' && c <= 'Z'; });
        notices.push_back(named ? ServerNotice{line.substr(0, colon), line.substr(colon + 2)}
                                : ServerNotice{"NOTICE", line});
    }
    return notices;
}

namespace {

// What a statement's SQLSTATE means to the program; the first rule that fits wins. The SQLite3
// driver reports nearly every statement error as HY000, so its messages decide there.
struct StateRule {
    std::string_view statePrefix;
    std::string_view messageHas;  // empty: any message
    std::uint32_t code;
};
constexpr std::array kStateRules{
    StateRule{"42S02", "", kErrNoSuchTable},
    StateRule{"42P01", "", kErrNoSuchTable},  // PostgreSQL's undefined table, passed on as is
    StateRule{"HY000", "no such table", kErrNoSuchTable},
    StateRule{"HY000", "constraint failed", kErrIntegrityViolation},
    StateRule{"23", "", kErrIntegrityViolation},
    StateRule{"08", "", kErrUnspecified},    // the connection is gone
    StateRule{"57P0", "", kErrUnspecified},  // PostgreSQL ended the session (shutdown, kill)
    StateRule{"42", "", kErrInCommand},
    StateRule{"HY000", "", kErrInCommand},
};

}  // namespace

bool StateSaysLinkGone(std::string_view state) {
    return state.starts_with("08") || state.starts_with("57P0");
}

std::uint32_t StatementCode(const Diagnostics& diagnostics) {
    for (const auto& rule : kStateRules) {
        if (diagnostics.state.starts_with(rule.statePrefix) &&
            diagnostics.text.find(rule.messageHas) != std::string::npos) {
            return rule.code;
        }
    }
    // Any other fault of a statement (data exceptions, a failed transaction...) is still an
    // error of the command, which the user must see.
    return kErrInCommand;
}

[[noreturn]] void RaiseStatement(Link& link, SQLHSTMT stmt, const char* fallback) {
    Diagnostics diagnostics = ReadDiagnostics(SQL_HANDLE_STMT, stmt, link.wide);
    if (diagnostics.text.empty()) diagnostics.text = fallback;
    link.lastFailureState = diagnostics.state;
    throw DataAccessError(StatementCode(diagnostics), diagnostics.text);
}

[[noreturn]] void RaiseConnection(const Link& link, SQLSMALLINT handleType, SQLHANDLE handle,
                                  const char* fallback) {
    Diagnostics diagnostics = ReadDiagnostics(handleType, handle, link.wide);
    throw DataAccessError(kErrUnspecified,
                          diagnostics.text.empty() ? std::string(fallback) : diagnostics.text);
}

}  // namespace ado::detail::odbc
