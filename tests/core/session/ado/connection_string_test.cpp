/*
 * Checks how a connection string is parsed into keyword and value pairs, looked up, edited and
 * written back. Keywords match in any case, and braces protect values that hold separators.
 * Malformed text raises a DataAccessError instead of yielding a partial result.
 */
#include "session/ado/connection_string.h"

#include <gtest/gtest.h>

#include "session/ado/data_access_error.h"

namespace {

using ado::ConnectionString;

TEST(ConnectionString, ParsesPairsWithoutRegardToCaseAndTrimsBlanks) {
    auto cs = ConnectionString::Parse(" Provider = SQLite ;data source= /tmp/a b.db ;");
    // The closing semicolon adds no third pair.
    ASSERT_EQ(cs.Pairs().size(), 2u);
    EXPECT_EQ(cs.Get("PROVIDER").value(), "SQLite");
    EXPECT_EQ(cs.Get("Data Source").value(), "/tmp/a b.db");
    EXPECT_FALSE(cs.Get("User ID").has_value());
}

TEST(ConnectionString, BracedValuesHoldSemicolonsAndBraces) {
    auto cs = ConnectionString::Parse(
        "Provider=PostgreSQL;Data Source={host=/tmp port=5432; dbname=x};Extra={a}}b}");
    // Semicolons and equals signs inside the braces belong to the value; a doubled closing brace
    // stands for one, so {a}}b} reads as a}b.
    EXPECT_EQ(cs.Get("data source").value(), "host=/tmp port=5432; dbname=x");
    EXPECT_EQ(cs.Get("Extra").value(), "a}b");
    // Written back, the braces come back where they are needed, and the text parses the same.
    auto again = ConnectionString::Parse(cs.ToString());
    EXPECT_EQ(again.Pairs(), cs.Pairs());
}

TEST(ConnectionString, EmptyPiecesAreSkippedAndEmptyValuesKept) {
    auto cs = ConnectionString::Parse(";;DSN=Sales;;UID=;");
    ASSERT_EQ(cs.Pairs().size(), 2u);
    // An empty value is present, unlike a missing keyword, for which Get returns no value.
    EXPECT_EQ(cs.Get("uid").value(), "");
}

TEST(ConnectionString, SetReplacesOrAppendsAndRemoveDrops) {
    auto cs = ConnectionString::Parse("DSN=Sales;uid=scott");
    cs.Set("UID", "tiger");
    cs.Set("PWD", "x;y");
    // The replaced pair keeps its place and its first spelling, "uid"; the semicolon in the new
    // password forces braces around it.
    EXPECT_EQ(cs.ToString(), "DSN=Sales;uid=tiger;PWD={x;y}");
    cs.Remove("pwd");
    EXPECT_EQ(cs.ToString(), "DSN=Sales;uid=tiger");
}

class MalformedConnectionString : public ::testing::TestWithParam<const char*> {};

TEST_P(MalformedConnectionString, RaisesAnErrorThatNamesTheFault) {
    try {
        ConnectionString::Parse(GetParam());
        // Reached only if Parse accepts the text; FAIL then records the failure and returns from
        // the test.
        FAIL() << "parsed " << GetParam();
    } catch (const ado::DataAccessError& error) {
        EXPECT_EQ(error.Code(), ado::kErrUnspecified);
        EXPECT_NE(error.Description().find("Format of the initialization string"),
                  std::string::npos);
    }
}

// Each string holds a single fault, so a failing case points at one rule of the parser.
INSTANTIATE_TEST_SUITE_P(Faults, MalformedConnectionString,
                         ::testing::Values("Provider=SQLite;Data Source={/tmp/a.db",  // open brace
                                           "Provider=SQLite;Data Source=/tmp/a}.db",  // stray brace
                                           "Provider=SQLite;JustAWord",  // a pair without "="
                                           "=value;Provider=SQLite",     // empty keyword
                                           "DSN={a}b"));                 // text after braces

}  // namespace
