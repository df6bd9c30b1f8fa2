// The provider contract: what every road to a database gives the program, the same for the
// native providers and for each ODBC driver. Behaviour that only one provider has stays in the
// small tests of that provider.
#include "contract/provider_contract.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "ado/providers/providers.h"
#include "support/canceller.h"

namespace contract_test {

using ado::DataAccessError;
using test_support::TypeCase;
using namespace std::chrono_literals;

std::string Quoted(const std::string& name) { return ado::detail::QuoteIdentifier(name); }

void ProviderContract::SetUp() {
    if (Path().needsServers) REQUIRE_TEST_SERVERS();
    conn_ = Open();
}

void ProviderContract::TearDown() {
    if (tables_.empty() && views_.empty()) return;
    try {
        if (!conn_ || !conn_->IsOpen()) conn_ = Open();
    } catch (const DataAccessError&) {
        return;
    }
    for (const auto& view : views_) {
        try {
            Run("DROP VIEW " + Quoted(view));
        } catch (const DataAccessError&) {
            // The test may not have made it.
        }
    }
    for (const auto& table : tables_) {
        try {
            Run("DROP TABLE " + Quoted(table));
        } catch (const DataAccessError&) {
        }
    }
}

ado::ConnectionPtr ProviderContract::Open() const {
    auto connection = ado::Connection::Create();
    connection->Open(Path().connection(dir_.path().string()), "", "");
    return connection;
}

std::string ProviderContract::Table(const std::string& stem) {
    tables_.push_back(test_support::UniqueName(stem));
    return tables_.back();
}

std::string ProviderContract::View(const std::string& stem) {
    views_.push_back(test_support::UniqueName(stem));
    return views_.back();
}

void ProviderContract::Run(const std::string& sql) {
    conn_->Execute(sql, nullptr, ado::adCmdUnspecified);
}

ado::RecordsetPtr ProviderContract::Query(const std::string& sql) {
    return conn_->Execute(sql, nullptr, ado::adCmdUnspecified);
}

std::string ProviderContract::Scalar(const std::string& sql) {
    auto rs = Query(sql);
    EXPECT_FALSE(rs->IsEOF()) << sql;
    return rs->GetFields().Item(0L).Value().ToText();
}

void ProviderContract::ExpectUsable() { EXPECT_EQ(Scalar("SELECT 40 + 2"), "42"); }

std::string ProviderContract::Quoted(const std::string& name) const {
    return ado::detail::QuoteIdentifier(name, Sql().quote);
}

std::string ProviderContract::Joined(const std::string& a, const std::string& b) const {
    return Sql().joined ? Sql().joined(a, b) : a + " || " + b;
}

namespace {

// The field holds the value the case says, read both ways.
void ExpectValue(const ado::Field& field, const TypeCase& c) {
    EXPECT_EQ(field.Type(), c.type);
    EXPECT_EQ(field.DefinedSize(), c.definedSize);
    const ado::Variant value = field.Value();
    EXPECT_EQ(value.GetKind(), c.kind);
    EXPECT_EQ(value.ToText(), c.text);
    std::string appended = "<";
    field.AppendText(appended);
    EXPECT_EQ(appended, "<" + c.text);
}

}  // namespace

// ---- Types and values -------------------------------------------------------------------

TEST_P(ProviderContract, ColumnsOfEachDeclaredTypeGiveTheirTypeSizeAndText) {
    std::vector<const TypeCase*> declared, computed;
    for (const auto& c : Path().types) (c.declared.empty() ? computed : declared).push_back(&c);

    const std::string table = Table("types");
    std::string columns, values;
    for (std::size_t i = 0; i < declared.size(); ++i) {
        columns += (i ? ", c" : "c") + std::to_string(i) + " " + declared[i]->declared;
        values += (i ? ", " : "") + declared[i]->value;
    }
    Run("CREATE TABLE " + Quoted(table) + " (" + columns + ")");
    Run("INSERT INTO " + Quoted(table) + " VALUES (" + values + ")");
    {
        auto rs = Query("SELECT * FROM " + Quoted(table));
        ASSERT_FALSE(rs->IsEOF());
        auto fields = rs->GetFields();
        ASSERT_EQ(fields.Count(), static_cast<long>(declared.size()));
        for (std::size_t i = 0; i < declared.size(); ++i) {
            SCOPED_TRACE(declared[i]->declared + " " + declared[i]->value);
            auto field = fields.Item(static_cast<long>(i));
            EXPECT_EQ(field.Name(), "c" + std::to_string(i));
            ExpectValue(field, *declared[i]);
        }
        rs->MoveNext();
        EXPECT_TRUE(rs->IsEOF());
    }
    {
        // A table opened by name describes the same columns.
        auto byName = conn_->Execute(table, nullptr, ado::adCmdTable);
        auto described = byName->GetFields();
        ASSERT_EQ(described.Count(), static_cast<long>(declared.size()));
        for (long i = 0; i < described.Count(); ++i) {
            SCOPED_TRACE(declared[i]->declared);
            EXPECT_EQ(described.Item(i).Type(), declared[i]->type);
            EXPECT_EQ(described.Item(i).DefinedSize(), declared[i]->definedSize);
        }
    }
    if (computed.empty()) return;
    // Expressions, over a table of two rows.
    const std::string pair = Table("pair");
    Run("CREATE TABLE " + Quoted(pair) + " (n integer)");
    Run("INSERT INTO " + Quoted(pair) + " VALUES (1)");
    Run("INSERT INTO " + Quoted(pair) + " VALUES (2)");
    std::string list;
    for (const TypeCase* c : computed) list += (list.empty() ? "" : ", ") + c->value;
    auto rs = Query("SELECT " + list + " FROM " + Quoted(pair));
    ASSERT_FALSE(rs->IsEOF());
    auto fields = rs->GetFields();
    ASSERT_EQ(fields.Count(), static_cast<long>(computed.size()));
    for (std::size_t i = 0; i < computed.size(); ++i) {
        SCOPED_TRACE(computed[i]->value);
        auto field = fields.Item(static_cast<long>(i));
        if (!computed[i]->name.empty()) {
            EXPECT_EQ(field.Name(), computed[i]->name);
        }
        ExpectValue(field, *computed[i]);
    }
}

// Values read in any order and more than once are the same, by index and by name (without
// regard to case); a field that is not there is an error.
TEST_P(ProviderContract, CellsReadInAnyOrderAndMoreThanOnce) {
    auto rs = Query("SELECT 'first' AS a, 2 AS b, 'third' AS c");
    ASSERT_FALSE(rs->IsEOF());
    auto fields = rs->GetFields();
    std::string third;
    fields.Item(2L).AppendText(third);
    EXPECT_EQ(third, "third");
    EXPECT_EQ(fields.Item(0L).Value().ToText(), "first");
    EXPECT_EQ(rs->Collect("C").ToText(), "third");
    EXPECT_EQ(rs->Collect("b").ToText(), "2");
    EXPECT_EQ(rs->Collect("A").ToText(), "first");
    EXPECT_EQ(CodeOf([&] { fields.Item(3L); }), ado::kErrItemNotFound);
    EXPECT_EQ(CodeOf([&] { rs->Collect("nope"); }), ado::kErrItemNotFound);
}

// Rows come forward only; past the last one there is no current record; a closed recordset is
// closed.
TEST_P(ProviderContract, RowsComeForwardOnlyAndReadBackByNameAcrossManyRows) {
    const std::string table = Table("rows");
    Run("CREATE TABLE " + Quoted(table) + " (n integer, label varchar(20))");
    Run("INSERT INTO " + Quoted(table) + " " + Sql().rows(1000, "n, " + Joined("'r'", "n")));
    auto rs = Query("SELECT n, label FROM " + Quoted(table) + " ORDER BY n");
    long rows = 0;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        ++rows;
        ASSERT_EQ(rs->Collect("N").AsInteger(), rows);
        ASSERT_EQ(rs->Collect("label").AsText(), "r" + std::to_string(rows));
    }
    EXPECT_EQ(rows, 1000);
    EXPECT_EQ(CodeOf([&] { rs->MoveNext(); }), ado::kErrNoCurrentRecord);
    EXPECT_EQ(CodeOf([&] { rs->Collect("n"); }), ado::kErrNoCurrentRecord);
    EXPECT_EQ(CodeOf([&] { rs->GetFields().Item(0L).Value(); }), ado::kErrNoCurrentRecord);
    EXPECT_EQ(CodeOf([&] { rs->Collect("nope"); }), ado::kErrItemNotFound);
    rs->Close();
    EXPECT_EQ(CodeOf([&] { rs->IsEOF(); }), ado::kErrObjectClosed);
    EXPECT_EQ(CodeOf([&] { rs->Close(); }), ado::kErrObjectClosed);
}

// Long values come whole, across the pieces a driver hands out; characters outside the basic
// plane (surrogate pairs in UTF-16) survive piece boundaries.
TEST_P(ProviderContract, LongValuesComeWhole) {
    const long n = 300000;
    std::string text = Scalar("SELECT " + Sql().longText(n));
    const std::string unit =
        "\xF0\x9F\x98\x80"
        "a";
    ASSERT_EQ(text.size(), static_cast<std::size_t>(n) * unit.size());
    EXPECT_EQ(text.find_first_not_of(unit), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2 * unit.size()), unit + unit);

    // A binary column, so that every path knows the value for binary.
    const long bytes = 1 << 20;
    const std::string table = Quoted(Table("long_binary"));
    Run("CREATE TABLE " + table + " (b " + Sql().binaryType + ")");
    Run("INSERT INTO " + table + " SELECT " + Sql().longBinary(bytes));
    auto rs = Query("SELECT b FROM " + table);
    ASSERT_FALSE(rs->IsEOF());
    ado::Variant value = rs->GetFields().Item(0L).Value();
    ASSERT_EQ(value.GetKind(), ado::Variant::Kind::Binary);
    std::string hex = value.ToText();
    ASSERT_EQ(hex.size(), 2u + 2u * bytes);
    std::string first = Sql().binaryDigits;
    while (first.size() < 4) first += Sql().binaryDigits;
    EXPECT_EQ(hex.substr(0, 6), "0x" + first.substr(0, 4));
    EXPECT_EQ(hex.find_first_not_of(Sql().binaryDigits, 2), std::string::npos);
}

// A float reads as the one text every provider writes: the shortest that reads back the same.
TEST_P(ProviderContract, FloatTextsAreTheSharedShortestFormOfTheirValue) {
    if (Sql().floatTexts.empty()) GTEST_SKIP() << Sql().name << " writes no exact float text";
    auto rs = Query(Sql().floatTexts);
    long rows = 0;
    for (; !rs->IsEOF(); rs->MoveNext(), ++rows) {
        auto fields = rs->GetFields();
        for (long column : {0L, 2L}) {
            const std::string server = fields.Item(column + 1).Value().ToText();
            if (server == "NULL") continue;  // out of float4's range
            std::string expected;
            ado::AppendReal(expected, std::strtod(server.c_str(), nullptr));
            std::string appended;
            fields.Item(column).AppendText(appended);
            ASSERT_EQ(appended, expected) << "server text " << server;
            ASSERT_EQ(fields.Item(column).Value().ToText(), expected) << "server text " << server;
        }
    }
    EXPECT_EQ(rows, Sql().floatRows);
}

namespace {

// The program's text of a value that the reference client shows as `client`.
std::string AsTheProgramShows(const test_support::ValueCase& c, const std::string& client) {
    using test_support::Shown;
    if (client == "NULL") return client;
    switch (c.shown) {
        case Shown::Text:
            return client;
        case Shown::Real: {
            double value = 0;
            const auto [end, ec] =
                std::from_chars(client.data(), client.data() + client.size(), value);
            if (client.empty() || ec != std::errc() || end != client.data() + client.size()) {
                return client;
            }
            std::string out;
            ado::AppendReal(out, value);
            return out;
        }
        case Shown::Boolean: {
            if (client == "t") return "True";
            if (client == "f") return "False";
            long long value = 0;
            const auto [end, ec] =
                std::from_chars(client.data(), client.data() + client.size(), value);
            if (client.empty() || ec != std::errc() || end != client.data() + client.size()) {
                return client;
            }
            return value != 0 ? "True" : "False";
        }
        case Shown::Binary: {
            std::string hex = client.starts_with("\\x") ? client.substr(2) : client;
            for (char& h : hex) h = static_cast<char>(std::toupper(static_cast<unsigned char>(h)));
            return "0x" + hex;
        }
        case Shown::Bytes: {
            std::string bytes;
            for (std::size_t i = 0; i + 1 < client.size(); i += 2) {
                bytes += static_cast<char>(std::stoi(client.substr(i, 2), nullptr, 16));
            }
            return bytes;
        }
    }
    return client;
}

// A value as a line of the test's output: long ones cut, control bytes visible.
std::string Shortened(const std::string& text) {
    std::string out;
    for (unsigned char c : text.substr(0, 60)) {
        if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return text.size() > 60 ? out + "... (" + std::to_string(text.size()) + " bytes)" : out;
}

}  // namespace

// The value table: values of every kind stored once, read through the path and shown as the
// engine's own client (sqlite3, psql) shows them, in the program's text forms. Every road, native
// and ODBC, holds to the same reference; where a driver itself changes a value, the path lists
// it with the driver's text and the reason.
TEST_P(ProviderContract, ValuesAreShownAsTheReferenceClientShowsThem) {
    const auto& cases = Sql().values;
    ASSERT_FALSE(cases.empty());
    const std::string table = Table("value_table");
    std::string columns, values;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        columns += (i ? ", v" : "v") + std::to_string(i) + " " + cases[i].declared;
        values += (i ? ", " : "") + cases[i].value;
    }
    Run("CREATE TABLE " + Quoted(table) + " (" + columns + ")");
    Run("INSERT INTO " + Quoted(table) + " SELECT " + values);
    const std::vector<std::string> client =
        Sql().reference(Path().connection(dir_.path().string()), table, cases);
    ASSERT_EQ(client.size(), cases.size());

    auto rs = Query("SELECT * FROM " + Quoted(table));
    ASSERT_FALSE(rs->IsEOF());
    auto fields = rs->GetFields();
    ASSERT_EQ(fields.Count(), static_cast<long>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.label + " (" + c.declared + " " + Shortened(c.value) + ")");
        std::string shown;
        fields.Item(static_cast<long>(i)).AppendText(shown);
        EXPECT_EQ(fields.Item(static_cast<long>(i)).Value().ToText(), shown);
        const std::string expected = AsTheProgramShows(c, client[i]);
        const auto deviation = std::find_if(Path().deviations.begin(), Path().deviations.end(),
                                            [&](const auto& d) { return d.label == c.label; });
        if (deviation == Path().deviations.end()) {
            EXPECT_EQ(Shortened(shown), Shortened(expected));
            EXPECT_EQ(shown, expected);
            continue;
        }
        // The driver's own change: still there, and still a change.
        EXPECT_EQ(shown, deviation->showsFor ? deviation->showsFor(expected) : deviation->shows)
            << deviation->why;
        EXPECT_NE(shown, expected) << "the driver now shows the stored value: " << deviation->why;
        std::printf("  %s: %s shows %s for %s (%s)\n", Path().name.c_str(), c.label.c_str(),
                    Shortened(shown).c_str(), Shortened(expected).c_str(), deviation->why.c_str());
    }
}

// Text that is not valid UTF-8 in the database comes out as valid UTF-8, each bad sequence
// replaced.
TEST_P(ProviderContract, InvalidUtf8FromTheDatabaseIsReplacedNotPassedOn) {
    if (Path().engine != &test_support::SqliteEngine()) {
        GTEST_SKIP() << Sql().name << " keeps no text that is not valid in its encoding";
    }
    EXPECT_EQ(Scalar("SELECT CAST(x'41C328FF42' AS TEXT) AS t"),
              "A\xEF\xBF\xBD(\xEF\xBF\xBD"
              "B");
}

// Column names come whole, in the encoding they were written in; a name with a dot is one
// name.
TEST_P(ProviderContract, ColumnNamesComeWhole) {
    const std::string odd = Sql().nameCharacter + " a.b.c";
    auto rs = Query("SELECT 1 AS " + Quoted("x.y") + ", 2 AS " + Quoted("na\xC3\xAFve") +
                    ", 3 AS " + Quoted(odd));
    auto fields = rs->GetFields();
    ASSERT_EQ(fields.Count(), 3);
    EXPECT_EQ(fields.Item(0L).Name(), "x.y");
    EXPECT_EQ(fields.Item(1L).Name(), "na\xC3\xAFve");
    EXPECT_EQ(fields.Item(2L).Name(), odd);
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(rs->Collect("NA\xC3\xAFVE").ToText(), "2");
}

// ---- Results and no results -------------------------------------------------------------

TEST_P(ProviderContract, AStatementWithoutResultSetGivesAClosedRecordset) {
    const std::string table = Quoted(Table("plain"));
    for (const std::string& sql :
         {"CREATE TABLE " + table + " (id integer PRIMARY KEY, name varchar(10))",
          "INSERT INTO " + table + " VALUES (1, 'a')", "INSERT INTO " + table + " VALUES (2, 'b')",
          "UPDATE " + table + " SET name = 'c' WHERE id = 2",
          // Touching no row is no failure (ODBC drivers answer SQL_NO_DATA).
          "UPDATE " + table + " SET name = 'd' WHERE id = 99",
          "DELETE FROM " + table + " WHERE id = 99",
          // Nothing to run at all.
          std::string("  "), std::string("-- only a comment")}) {
        SCOPED_TRACE(sql);
        auto rs = Query(sql);
        EXPECT_FALSE(rs->IsOpen());
        EXPECT_EQ(CodeOf([&] { rs->IsEOF(); }), ado::kErrObjectClosed);
    }
    EXPECT_EQ(Scalar("SELECT name FROM " + table + " WHERE id = 2"), "c");
    EXPECT_EQ(Scalar("SELECT count(*) FROM " + table), "2");
}

TEST_P(ProviderContract, ASelectWithoutRowsIsAtEofWithItsColumnsKnown) {
    const std::string table = Quoted(Table("empty"));
    Run("CREATE TABLE " + table + " (id integer, label varchar(12))");
    auto rs = Query("SELECT id, label FROM " + table + " WHERE id > 0");
    EXPECT_TRUE(rs->IsOpen());
    EXPECT_TRUE(rs->IsEOF());
    auto fields = rs->GetFields();
    ASSERT_EQ(fields.Count(), 2);
    EXPECT_EQ(fields.Item(1L).Name(), "label");
    EXPECT_EQ(fields.Item(1L).Type(), Path().varcharType);
    EXPECT_EQ(fields.Item(1L).DefinedSize(), 12);
    EXPECT_EQ(CodeOf([&] { fields.Item(0L).Value(); }), ado::kErrNoCurrentRecord);
    ExpectUsable();
}

// Every statement of a text runs; its result set is the one shown.
TEST_P(ProviderContract, ATextOfSeveralStatementsRunsThemAll) {
    if (!Path().severalStatements) GTEST_SKIP() << "the driver refuses a SELECT after a statement";
    const std::string table = Quoted(Table("several"));
    auto rs = Query("CREATE TABLE " + table + " (n integer); INSERT INTO " + table +
                    " VALUES (7); INSERT INTO " + table + " VALUES (8); SELECT n FROM " + table +
                    " ORDER BY n;");
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(rs->Collect("n").ToText(), "7");
    rs->MoveNext();
    EXPECT_EQ(rs->Collect("n").ToText(), "8");
    rs->MoveNext();
    EXPECT_TRUE(rs->IsEOF());
    rs->Close();
    EXPECT_EQ(Scalar("SELECT count(*) FROM " + table), "2");
}

// A large result is read as far as the caller goes, and a recordset closed or dropped in the
// middle of a result without end stops it: the connection is ready for the next statement.
TEST_P(ProviderContract, AResultWithoutEndIsReadAsFarAsTheReaderGoes) {
    for (bool closeIt : {true, false}) {
        SCOPED_TRACE(closeIt ? "closed" : "released");
        auto rs = Query(Sql().endless);
        for (int row = 1; row <= 70; ++row) {
            ASSERT_FALSE(rs->IsEOF());
            ASSERT_EQ(rs->Collect("n").ToText(), std::to_string(row));
            rs->MoveNext();
        }
        EXPECT_EQ(rs->Collect("n").ToText(), "71");
        if (closeIt) {
            rs->Close();
        } else {
            rs.Release();
        }
        ExpectUsable();
    }
}

// ---- Errors -----------------------------------------------------------------------------

TEST_P(ProviderContract, StatementErrorsCarryTheirCodeAndTheProvidersMessage) {
    const std::string table = Quoted(Table("keyed"));
    Run("CREATE TABLE " + table + " (id integer PRIMARY KEY, n integer NOT NULL)");
    Run("INSERT INTO " + table + " VALUES (1, 1)");
    const std::string missing = test_support::UniqueName(
        "missing_t\xC3\xA4"
        "ble_" +
        Sql().nameCharacter);
    struct Case {
        std::string sql;
        std::uint32_t code;
        std::string words;
    };
    const Case cases[] = {
        {"SELEC 1", ado::kErrInCommand, Sql().syntaxError},
        {"SELECT * FROM " + Quoted(missing), ado::kErrNoSuchTable, Sql().noSuchTable},
        // A message reads as the driver wrote it, a name in it too.
        {"SELECT * FROM " + Quoted(missing), ado::kErrNoSuchTable, missing},
        {"INSERT INTO " + table + " VALUES (1, 2)", ado::kErrIntegrityViolation,
         Sql().uniqueBroken},
        {"INSERT INTO " + table + " VALUES (2, NULL)", ado::kErrIntegrityViolation,
         Sql().notNullBroken},
        {"SELECT no_such_column FROM " + table, ado::kErrInCommand, Sql().noSuchColumn},
        {"SELECT 1; SELEC 2", ado::kErrInCommand, Sql().syntaxError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        if (!Path().severalStatements && c.sql.find(';') != std::string::npos) continue;
        DataAccessError error = ErrorOf([&] {
            auto rs = Query(c.sql);
            if (rs->IsOpen()) rs->IsEOF();
        });
        EXPECT_EQ(error.Code(), c.code) << error.Description();
        EXPECT_TRUE(ado::IsProviderRange(error.Code()));
        EXPECT_NE(error.Description().find(c.words), std::string::npos) << error.Description();
        EXPECT_FALSE(error.Description().empty());
        if (!error.Description().empty()) {
            EXPECT_NE(error.Description().back(), '\n');
        }
        EXPECT_EQ(error.Message(), ado::ErrorMessageForCode(c.code));
        // A faulty statement is never taken for a lost link.
        EXPECT_EQ(conn_->Loss(), ado::ConnectionLoss::None);
        // The connection goes on, and the failed statements changed nothing.
        EXPECT_EQ(Scalar("SELECT count(*) FROM " + table), "1");
    }
}

TEST_P(ProviderContract, AFaultWhileRowsArriveIsRaisedAndLeavesTheConnectionUsable) {
    std::vector<std::string> seen;
    DataAccessError error = ErrorOf([&] {
        for (auto rs = Query(Sql().rows(5, Sql().failsAtThree + " AS v")); !rs->IsEOF();
             rs->MoveNext()) {
            seen.push_back(rs->Collect("v").ToText());
        }
    });
    EXPECT_EQ(error.Code(), ado::kErrInCommand) << error.Description();
    EXPECT_FALSE(error.Description().empty());
    EXPECT_LE(seen.size(), 2u);
    ExpectUsable();
}

// ---- Tables by name and the table list --------------------------------------------------

TEST_P(ProviderContract, TheTableListTypesTablesAndViews) {
    const std::string table = Table("listed");
    const std::string view = View("listed_view");
    Run("CREATE TABLE " + Quoted(table) + " (n integer)");
    Run("CREATE VIEW " + Quoted(view) + " AS SELECT n FROM " + Quoted(table));
    std::string tableType = "(missing)", viewType = "(missing)";
    for (auto rs = conn_->OpenSchema(ado::adSchemaTables); !rs->IsEOF(); rs->MoveNext()) {
        const std::string name = rs->Collect("TABLE_NAME").ToText();
        if (name == table) tableType = rs->Collect("TABLE_TYPE").ToText();
        if (name == view) viewType = rs->Collect("TABLE_TYPE").ToText();
    }
    EXPECT_EQ(tableType, "TABLE");
    EXPECT_EQ(viewType, "VIEW");
}

TEST_P(ProviderContract, ATableOpensByAnyNameAsOneQuotedIdentifier) {
    const std::string name = Table("we\"ird; n\xC3\xA4me " + Sql().nameCharacter);
    Run("CREATE TABLE " + Quoted(name) + " (" + Quoted("Id") + " integer, " + Quoted("first name") +
        " varchar(40))");
    Run("INSERT INTO " + Quoted(name) + " VALUES (5, 'Ann')");
    {
        auto rs = conn_->Execute(name, nullptr, ado::adCmdTable);
        auto fields = rs->GetFields();
        ASSERT_EQ(fields.Count(), 2);
        EXPECT_EQ(fields.Item(0L).Name(), "Id");
        EXPECT_EQ(fields.Item(1L).Name(), "first name");
        EXPECT_EQ(fields.Item(1L).Type(), Path().varcharType);
        EXPECT_EQ(fields.Item(1L).DefinedSize(), 40);
        // Asked for rows, it reads the whole table.
        ASSERT_FALSE(rs->IsEOF());
        EXPECT_EQ(rs->Collect("first name").ToText(), "Ann");
        rs->MoveNext();
        EXPECT_TRUE(rs->IsEOF());
    }
    // A name is never SQL: these name no table, and the tables survive.
    const std::string victim = Table("victim");
    Run("CREATE TABLE " + Quoted(victim) + " (n integer)");
    for (const std::string& other :
         {victim + "; DROP TABLE " + victim, "x\"; DROP TABLE \"" + victim + "\"; --",
          name + "\"; DROP TABLE \"" + name}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(CodeOf([&] { conn_->Execute(other, nullptr, ado::adCmdTable); }),
                  ado::kErrNoSuchTable);
    }
    EXPECT_EQ(Scalar("SELECT count(*) FROM " + Quoted(victim)), "0");
    EXPECT_EQ(conn_->Execute(name, nullptr, ado::adCmdTable)->GetFields().Count(), 2);
}

// A table's columns come without running its query: a view whose every row fails still
// opens for its fields, and the failure comes with the first row.
TEST_P(ProviderContract, OpeningATableForItsColumnsReadsNoRow) {
    const std::string view = View("failing_view");
    Run("CREATE VIEW " + Quoted(view) + Sql().failingView);
    {
        auto rs = conn_->Execute(view, nullptr, ado::adCmdTable);
        auto fields = rs->GetFields();
        ASSERT_EQ(fields.Count(), 2);
        EXPECT_EQ(fields.Item(1L).Name(), "broken");
        if (Sql().brokenType != 0) {
            EXPECT_EQ(fields.Item(1L).Type(), Sql().brokenType);
        }
        DataAccessError error = ErrorOf([&] { rs->IsEOF(); });
        EXPECT_EQ(error.Code(), ado::kErrInCommand) << error.Description();
        EXPECT_FALSE(error.Description().empty());
    }
    ExpectUsable();
}

// ---- Opening, closing and stopping ------------------------------------------------------

TEST_P(ProviderContract, AfterCloseEveryOperationIsRefusedAndTheConnectionOpensAgain) {
    auto rs = Query(Sql().endless);
    ASSERT_FALSE(rs->IsEOF());
    conn_->Close();
    EXPECT_FALSE(conn_->IsOpen());
    // The rows not read are gone, which is not their end.
    EXPECT_EQ(CodeOf([&] { rs->MoveNext(); }), ado::kErrObjectClosed);
    EXPECT_EQ(CodeOf([&] { Query("SELECT 1"); }), ado::kErrObjectClosed);
    EXPECT_EQ(CodeOf([&] { conn_->OpenSchema(ado::adSchemaTables); }), ado::kErrObjectClosed);
    EXPECT_EQ(CodeOf([&] { conn_->Execute("t", nullptr, ado::adCmdTable); }),
              ado::kErrObjectClosed);
    EXPECT_EQ(CodeOf([&] { conn_->Close(); }), ado::kErrObjectClosed);
    rs.Release();

    ado::ConnectionPtr missing;
    EXPECT_EQ(CodeOf([&] { missing->Close(); }), ado::kErrInvalidPointer);
    ado::RecordsetPtr none;
    EXPECT_EQ(CodeOf([&] { none->IsEOF(); }), ado::kErrInvalidPointer);

    // A closed connection opens again; an open one refuses a second Open.
    conn_->Open(Path().connection(dir_.path().string()), "", "");
    ExpectUsable();
    EXPECT_EQ(CodeOf([&] { conn_->Open(Path().connection(dir_.path().string()), "", ""); }),
              0x800A0E79u);
    EXPECT_TRUE(conn_->IsOpen());
    ExpectUsable();
}

// Connection::Cancel from another thread ends a long statement with the provider's own
// message; the connection goes on, and a cancel with no statement running changes nothing.
TEST_P(ProviderContract, ALongStatementStopsOnCancelFromAnotherThread) {
    for (const auto& sql : Sql().longSetup) Run(sql);
    const std::string pid = Sql().backendPid.empty() ? "" : Scalar(Sql().backendPid);
    std::string description;
    {
        // It cancels once the statement runs in the database, and again until it has ended.
        test_support::Canceller canceller(
            *conn_, Sql().watch(Path().connection(dir_.path().string()), pid));
        const auto start = std::chrono::steady_clock::now();
        DataAccessError error = ErrorOf([&] {
            auto rs = Query(Sql().longStatement);
            if (rs->IsOpen()) rs->IsEOF();
        });
        canceller.StatementEnded();
        EXPECT_GE(canceller.Cancels(), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
        description = error.Description();
    }
    EXPECT_NE(description.find(Sql().stoppedMessage), std::string::npos) << description;
    // A cancel sent after the statement ended stops nothing later: PQcancel returns once the
    // server has the request, SQLite forgets an interrupt when no statement runs, and through
    // ODBC a cancel reaches a statement only while a call runs it.
    EXPECT_EQ(Scalar("SELECT 6 * 7"), "42");
    conn_->Cancel();
    EXPECT_EQ(Scalar("SELECT 6 * 7"), "42");
}

// A session that the server ends is a connection failure, statement after statement, and the
// connection knows its link is lost.
TEST_P(ProviderContract, ASessionTheServerEndsIsAConnectionFailure) {
    if (Sql().backendPid.empty()) GTEST_SKIP() << Sql().name << " has no server session";
    const std::string pid = Scalar(Sql().backendPid);
    auto other = Open();
    auto ended = other->Execute(Sql().terminate(pid), nullptr, ado::adCmdUnspecified);
    ASSERT_EQ(ended->IsOpen(), Sql().terminateAnswers);
    if (Sql().terminateAnswers) {
        EXPECT_EQ(ended->GetFields().Item(0L).Value().ToText(), "True");
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        DataAccessError error = ErrorOf([&] { Query("SELECT 1"); });
        EXPECT_EQ(error.Code(), ado::kErrUnspecified) << error.Description();
        EXPECT_FALSE(error.Description().empty());
        // Told apart from a faulty statement: the link is gone, with nothing open.
        EXPECT_EQ(conn_->Loss(), ado::ConnectionLoss::Idle) << error.Description();
    }
    conn_->Close();
}

}  // namespace contract_test
