/*
 * Checks how ConnectionString turns text into keyword and value pairs and back. Parse cuts the
 * text at each ";" outside braces, Get, Set and Remove find a keyword without regard to case, and
 * ToString joins the pairs again, bracing the values that need it. The tests rest on one rule:
 * what ToString writes must parse back to equal pairs. Text that breaks the grammar ends in a
 * DataAccessError that tells the position of the piece at fault.
 */
#include "ado/connection_string.h"

#include <gtest/gtest.h>

#include "ado/data_access_error.h"

namespace {

using ado::ConnectionString;

TEST(ConnectionString, ParsesPairsWithoutRegardToCaseAndTrimsBlanks) {
    auto cs = ConnectionString::Parse(" Provider = SQLite ;data source= /tmp/a b.db ;");
    // The final ";" opens no third pair. Only the ends are trimmed, so the blank inside the path
    // stays.
    ASSERT_EQ(cs.Pairs().size(), 2u);
    EXPECT_EQ(cs.Get("PROVIDER").value(), "SQLite");
    EXPECT_EQ(cs.Get("Data Source").value(), "/tmp/a b.db");
    EXPECT_FALSE(cs.Get("User ID").has_value());
}

TEST(ConnectionString, BracedValuesHoldSemicolonsAndBraces) {
    auto cs = ConnectionString::Parse(
        "Provider=PostgreSQL;Data Source={host=/tmp port=5432; dbname=x};Extra={a}}b}");
    EXPECT_EQ(cs.Get("data source").value(), "host=/tmp port=5432; dbname=x");
    // Inside braces "}}" stands for one "}", so {a}}b} closes at its last brace and gives a}b.
    EXPECT_EQ(cs.Get("Extra").value(), "a}b");
    // Written back, the braces come back where they are needed, and the text parses the same.
    auto again = ConnectionString::Parse(cs.ToString());
    EXPECT_EQ(again.Pairs(), cs.Pairs());
}

TEST(ConnectionString, EmptyPiecesAreSkippedAndEmptyValuesKept) {
    auto cs = ConnectionString::Parse(";;DSN=Sales;;UID=;");
    ASSERT_EQ(cs.Pairs().size(), 2u);
    EXPECT_EQ(cs.Get("uid").value(), "");
}

TEST(ConnectionString, SetReplacesOrAppendsAndRemoveDrops) {
    auto cs = ConnectionString::Parse("DSN=Sales;uid=scott");
    // UID matches the uid already there, so that pair keeps its place and its spelling and only
    // the value changes.
    cs.Set("UID", "tiger");
    cs.Set("PWD", "x;y");
    EXPECT_EQ(cs.ToString(), "DSN=Sales;uid=tiger;PWD={x;y}");
    cs.Remove("pwd");
    EXPECT_EQ(cs.ToString(), "DSN=Sales;uid=tiger");
}

// Every value Parse would change is braced, so that what is written parses back the same.
TEST(ConnectionString, WrittenThenParsedGivesTheSamePairs) {
    // Written bare, x;PWD=injected would come back as the value x and an extra PWD pair. In a}}b
    // each brace has to be doubled, or it would come back as a}b.
    const std::string values[] = {
        "sales.db\t",     " lead",  "trail ", "\tboth\t", "line\r\n",
        "\nfirst",        "a;b",    "{x}",    "}",        "{",
        "a}}b",           "k=v",    "=",      "",         "plain",
        "x;PWD=injected", " {;=} ",
    };
    for (const std::string& value : values) {
        ConnectionString cs;
        cs.Set("Provider", "SQLite");
        cs.Set("Data Source", value);
        const std::string text = cs.ToString();
        ConnectionString again;
        ASSERT_NO_THROW(again = ConnectionString::Parse(text)) << text;
        EXPECT_EQ(again.Pairs(), cs.Pairs()) << text;
    }
    // What needs nothing is written as it is.
    ConnectionString plain;
    plain.Set("DSN", "Sales");
    plain.Set("UID", "scott tiger");
    EXPECT_EQ(plain.ToString(), "DSN=Sales;UID=scott tiger");
}

// The fault is told by the piece's place; no piece is quoted, as it may be part of a password.
TEST(ConnectionString, AFaultSaysWhereAndQuotesNothing) {
    struct Case {
        const char* text;
        const char* where;
    };
    // Empty pieces are skipped but still counted: in ;;DSN=a;x the faulty x is the 4th piece. An
    // unbraced ";" inside a password leaves its tail as a piece without "=".
    const Case cases[] = {
        {"Provider=SQLite;Data Source={/tmp/a.db", "the 2nd piece has a \"{\" without its \"}\""},
        {"Provider=SQLite;Data Source=/tmp/a}.db", "the 2nd piece has a brace"},
        {"DSN=x;UID=u;PWD=first;second", "the 4th piece has no \"=\""},
        {"=value;Provider=SQLite", "the 1st piece has no keyword"},
        {"DSN={a}b", "the 1st piece has text after its braced value"},
        {";;DSN=a;x", "the 4th piece has no \"=\""},
    };
    for (const Case& c : cases) {
        try {
            ConnectionString::Parse(c.text);
            ADD_FAILURE() << "parsed " << c.text;
        } catch (const ado::DataAccessError& error) {
            EXPECT_EQ(error.Code(), ado::kErrUnspecified);
            const std::string& text = error.Description();
            EXPECT_EQ(text.find("Format of the initialization string is not valid: "), 0u) << text;
            EXPECT_NE(text.find(c.where), std::string::npos) << text;
            // Every fragment is looked for in every message. The single letters are searched with
            // quotes around them, since bare they occur in words such as brace and text.
            for (const char* piece : {"second", "a.db", "=value", "SQLite", "\"b\"", "\"x\""}) {
                EXPECT_EQ(text.find(piece), std::string::npos) << text;
            }
        }
    }
    EXPECT_NO_THROW(ConnectionString::Parse("DSN=x;;;"));
}

}  // namespace
