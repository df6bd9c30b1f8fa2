// The built-in providers, and how a connection string picks one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "ado/connection_string.h"

namespace ado {

struct ProviderInfo {
    std::string name;
    std::string description;
    int sourceType;  // 1: a data source
};

// The providers this layer has built in, in the order they were registered.
const std::vector<ProviderInfo>& BuiltInProviders();

namespace detail {

// Each provider opens a backend from the parsed connection string and the user ID and
// password given to Open; all of them raise DataAccessError on failure.
std::unique_ptr<Backend> OpenSqlite(const ConnectionString& cs, const std::string& userId,
                                    const platform::SecretText& password);
std::unique_ptr<Backend> OpenPostgres(const ConnectionString& cs, const std::string& userId,
                                      const platform::SecretText& password);
// `odbcString` is the string for the driver manager (a DSN is already "DSN=name").
std::unique_ptr<Backend> OpenOdbc(const std::string& odbcString, const std::string& userId,
                                  const platform::SecretText& password);

// The rows an ODBC fetch brings at once into bound buffers, where the driver allows it. 0
// reads value by value without bound buffers, as for a driver that allows no SQLGetData on a
// bound column; a test or a benchmark may set it for the next results.
inline constexpr std::size_t kOdbcRowArraySize = 256;
std::size_t OdbcRowArraySize();
void SetOdbcRowArraySize(std::size_t rows);
// Text columns come as wide text (SQL_C_WCHAR) from every driver that has the wide calls, not
// only from those whose narrow text is not sure; a test may set it for the next connections.
bool OdbcWideTextAlways();
void SetOdbcWideTextAlways(bool always);

// The cursor of a statement that returned no result set.
std::unique_ptr<Cursor> NoResultSet();

// Quotes `name` as one SQL identifier with `quote`, doubling embedded quote characters.
std::string QuoteIdentifier(const std::string& name, char quote = '"');

}  // namespace detail

}  // namespace ado
