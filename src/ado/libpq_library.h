// The PostgreSQL client library, loaded when the program first needs it (a PostgreSQL
// connection, a conninfo to show without its password) rather than at start: with the
// libraries it pulls in (TLS, Kerberos, LDAP) it is a good part of the program's start-up, and
// most sessions never touch it. The functions keep libpq's own names and declarations.
#pragma once

#include <libpq-fe.h>

#include <optional>
#include <string>

namespace ado::libpq {

// The name the library is loaded by: the soname the program's package depends on.
inline constexpr const char* kLibraryName = "libpq.so.5";

// clang-format off
#define TARVOLENT_LIBPQ_FUNCTIONS(X)                                                          \
    X(PQcancel) X(PQclear) X(PQclientEncoding) X(PQcmdStatus) X(PQcmdTuples)                  \
    X(PQconnectdbParams) X(PQconninfoFree) X(PQconninfoParse) X(PQconsumeInput)               \
    X(PQdescribePrepared) X(PQenterPipelineMode) X(PQerrorMessage) X(PQexec)                  \
    X(PQexitPipelineMode) X(PQfinish) X(PQfmod) X(PQfname) X(PQfreeCancel) X(PQfreemem)       \
    X(PQftype) X(PQgetCancel) X(PQgetCopyData) X(PQgetResult) X(PQgetisnull) X(PQgetlength)  \
    X(PQgetvalue) X(PQnfields) X(PQpipelineStatus) X(PQpipelineSync) X(PQprepare)             \
    X(PQputCopyData) X(PQputCopyEnd) X(PQresultErrorField) X(PQresultErrorMessage)            \
    X(PQresultStatus) X(PQsendQuery) X(PQsendQueryParams) X(PQserverVersion)                  \
    X(PQsetNoticeProcessor) X(PQsetNoticeReceiver) X(PQsetSingleRowMode) X(PQsocket)          \
    X(PQstatus) X(PQtransactionStatus) X(PQunescapeBytea) X(pg_char_to_encoding)
// clang-format on

struct Functions {
#define TARVOLENT_LIBPQ_MEMBER(name) decltype(&::name) name = nullptr;
    TARVOLENT_LIBPQ_FUNCTIONS(TARVOLENT_LIBPQ_MEMBER)
#undef TARVOLENT_LIBPQ_MEMBER
};

// The functions of the library `libraryName`, looked up now; none when the library cannot be
// loaded or lacks one of them, with the loader's reason in `why`.
std::optional<Functions> Open(const char* libraryName, std::string& why);

// The library's functions, loaded on the first call (from any thread); nullptr when the
// library or one of its functions cannot be found, with the loader's reason in `why`.
const Functions* TryLoad(std::string* why = nullptr);

// The same, for a caller that needs the library: a missing one throws DataAccessError
// (provider not found), telling the library's name and the loader's reason.
const Functions& Load();

}  // namespace ado::libpq
