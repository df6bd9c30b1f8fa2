// Every road from the data access layer to a database, one row each: the native SQLite and
// PostgreSQL providers and each ODBC driver of the test configuration. The provider contract
// suite, the cancel and load cases and the runner's server cases all run over these rows, so
// a new provider gets them all by adding its row here (and, for a server, its server to
// scripts/test-servers.sh).
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ado/variant.h"

namespace test_support {

// How the reference client's text of a value becomes the program's text of it: text as it is;
// a number in the shortest form that reads back the same; an integer or t/f as True/False;
// the client's hex (SQLite: hex(), PostgreSQL: \x...) as 0x and upper-case hex; and, for a
// text the client would cut at a zero byte, hex() of its bytes read back as the bytes.
enum class Shown { Text, Real, Boolean, Binary, Bytes };

// One stored value of the value table.
struct ValueCase {
    std::string label;     // names the case, in the output and in a path's deviations
    std::string declared;  // the column's type
    std::string value;     // the SQL expression stored
    Shown shown = Shown::Text;
};

// What the engine's reference client (sqlite3, psql) shows for the first row of `table` on
// the database of `connection` (a connection string of one of the engine's paths): one text
// for each case, the case's value in column v<index>; NULL as "NULL".
using ReferenceClient = std::vector<std::string> (*)(const std::string& connection,
                                                     const std::string& table,
                                                     const std::vector<ValueCase>& cases);

// What the cases need to say in an engine's own SQL, and the words of its messages.
struct Engine {
    std::string name;
    // A query of column n = 1..count (an integer), selecting `list` for each row.
    std::string (*rows)(long count, const std::string& list);
    // A query of rows without end, column n = 1, 2, ...: only stopping early returns.
    std::string endless;
    // A text of `count` times U+1F600 followed by "a", and a binary value of `bytes` bytes
    // whose hex digits (after the 0x) all are among `binaryDigits`, starting with them.
    std::string (*longText)(long count);
    std::string (*longBinary)(long bytes);
    std::string binaryDigits;
    // A 100 MB text value (104857600 characters "x").
    std::string hundredMegabytes;
    // The type of a binary column, and a view body (" AS SELECT ...") of columns id and
    // broken whose every row fails, with the type of broken (0: whatever the path says).
    std::string binaryType;
    std::string failingView;
    int brokenType;
    // An expression over n that fails for n = 3 (and gives a value for n < 3).
    std::string failsAtThree;
    // A statement that runs for a minute unless stopped (after `longSetup`), a part of the
    // message it ends with when it is stopped, and a check, made from another connection,
    // that it runs in the database, given the path's connection string and the session's
    // server process (backendPid, for a server).
    std::vector<std::string> longSetup;
    std::string longStatement;
    std::string stoppedMessage;
    std::function<bool()> (*watch)(const std::string& connection, const std::string& pid);
    // Parts of the messages of faults: a syntax error, a table that does not exist, a unique
    // key or a NOT NULL column broken, a column that does not exist.
    std::string syntaxError, noSuchTable, uniqueBroken, notNullBroken, noSuchColumn;
    // A query of rows (x, the server's text of x, f, the server's text of f) over doubles x
    // and singles f (NULL out of its range) of every magnitude, and how many rows it gives;
    // empty when the engine's own text of a float is not exact.
    std::string floatTexts;
    long floatRows;
    // The query of the server process of the session, empty when there is none to end.
    std::string backendPid;
    // Ends the session of server process `pid`, run on another connection.
    std::string (*terminate)(const std::string& pid);
    // The value table: stored values of every kind, and the client that shows them.
    std::vector<ValueCase> values;
    ReferenceClient reference;
    // The character that quotes an identifier in the engine's own SQL.
    char quote = '"';
    // The text of two texts joined (null: a || b).
    std::string (*joined)(const std::string& a, const std::string& b) = nullptr;
    // Whether `terminate` answers with one row whose first value reads "True" (an engine that
    // ends a session with a statement of its own answers nothing).
    bool terminateAnswers = true;
    // A character outside the basic plane as the engine keeps it in a name. MariaDB keeps
    // names in three-byte UTF-8, which has none: there it is one of three bytes.
    std::string nameCharacter = "\xF0\x9F\x98\x80";
};

const Engine& SqliteEngine();
const Engine& PostgresEngine();
const Engine& MariaDbEngine();

// A column of a declared type holding one value, and what the path reports for it. An empty
// `declared` makes `value` an expression selected on its own (FROM a table of two rows),
// whose column is named `name` when that is not empty.
struct TypeCase {
    std::string declared;
    std::string value;  // an SQL literal or expression
    int type;
    long definedSize;
    std::string text;
    ado::Variant::Kind kind;
    std::string name = {};
};

enum class Layer { Native, Odbc };

// A value of the value table that a path does not show as stored, because the driver itself
// changes it (the layer gets nothing better from it): what the path shows, and why.
struct Deviation {
    std::string label;
    std::string shows;
    std::string why;
    // What the path shows, from the program's text of the stored value, when that depends on
    // the server's settings (its time zone); null: `shows`.
    std::string (*showsFor)(const std::string& stored) = nullptr;
};

struct ProviderPath {
    std::string name;
    Layer layer;
    const Engine* engine;
    bool needsServers;
    // The connection string, given a temporary directory of the case.
    std::string (*connection)(const std::string& directory);
    // Declared types and expressions, and what this path reports for them.
    std::vector<TypeCase> types;
    // The type of a varchar(12) column.
    int varcharType;
    // Runs every statement of a text of several. The SQLite3 ODBC driver refuses a SELECT
    // after another statement ("only one SQL statement allowed").
    bool severalStatements = true;
    // Values of the value table this path does not show as stored.
    std::vector<Deviation> deviations = {};
};

// All rows; those that need no server (they run among the core tests); those that need the
// test servers.
const std::vector<ProviderPath>& ProviderPaths();
std::vector<ProviderPath> LocalProviderPaths();
std::vector<ProviderPath> ServerProviderPaths();

// Test names end in the path's name.
inline void PrintTo(const ProviderPath& path, std::ostream* out) { *out << path.name; }

}  // namespace test_support
