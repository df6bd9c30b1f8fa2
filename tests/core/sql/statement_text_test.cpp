// The tokens of each dialect, and what the program reads from one statement's text: Execute's
// one-line form, whether there is a statement, the create/drop test, the dialect of a DBMS.
#include "sql/statement_text.h"

#include <gtest/gtest.h>

#include "sql/lexer.h"

namespace {

using sql::Dialect;
using sql::TokenKind;

// The tokens as "<kind letter><text>", blanks left out: W word, L literal, N quoted name,
// D dollar string, C comment (line or block), S ";", O other; "!" after an unclosed one.
std::vector<std::string> Tokens(std::string_view text, Dialect dialect) {
    std::vector<std::string> out;
    for (const sql::Token& token : sql::Tokenize(text, dialect)) {
        char letter = 'O';
        switch (token.kind) {
            case TokenKind::Blank:
                // The continue moves the loop on to the next token, not just out of the switch, so
                // a blank adds no entry and the expected lists cannot show what stood between two
                // tokens.
                continue;
            case TokenKind::LineComment:
            case TokenKind::BlockComment:
                letter = 'C';
                break;
            case TokenKind::Literal:
                letter = 'L';
                break;
            case TokenKind::QuotedName:
                letter = 'N';
                break;
            case TokenKind::DollarString:
                letter = 'D';
                break;
            case TokenKind::Word:
                letter = 'W';
                break;
            case TokenKind::Semicolon:
                letter = 'S';
                break;
            // Other keeps the letter O set before the switch. There is no default label, so a kind
            // added to the enum would also come out as O until it gets a case here.
            case TokenKind::Other:
                break;
        }
        // The left operand is a char and the right one a std::string, so the plus joins text. The
        // unclosed literal 'open gives L'open! because its closed flag is false.
        out.push_back(letter + std::string(sql::TextOf(text, token)) + (token.closed ? "" : "!"));
    }
    return out;
}

TEST(Lexer, TokensOfEachDialect) {
    struct Case {
        Dialect dialect;
        const char* text;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {Dialect::Postgres,
         "E'a\\'b' e'' U&'\\' x'1' $t$ $ $t$ $1 a$b $",
         {"LE'a\\'b'", "Le''", "WU", "O&", "L'\\'", "Wx", "L'1'", "D$t$ $ $t$", "W$1", "Wa$b",
          "O$"}},
        {Dialect::Postgres,
         "/* a /* b */ c */ -- d\r\"e\"\"f\" 1-2",
         {"C/* a /* b */ c */", "C-- d", "N\"e\"\"f\"", "W1", "O-", "W2"}},
        {Dialect::Postgres, "'open", {"L'open!"}},
        {Dialect::Postgres, "$$ open", {"D$$ open!"}},
        {Dialect::Postgres, "/* /* */", {"C/* /* */!"}},
        {Dialect::Sqlite,
         "[a]]b] `c``d` \"e\" 'f''g' $v /* /* */ x'0A'",
         {"N[a]", "O]", "Wb", "O]", "N`c``d`", "N\"e\"", "L'f''g'", "W$v", "C/* /* */", "Wx",
          "L'0A'"}},
        {Dialect::MySql,
         "'a\\'b' \"c\\\"d\" `e` # f\n-- g\n--h",
         {"L'a\\'b'", "L\"c\\\"d\"", "N`e`", "C# f", "C-- g", "O--", "Wh"}},
        {Dialect::Common,
         "[a;b] `c` /* /* */ */ E'\\'",
         {"N[a;b]", "N`c`", "C/* /* */ */", "WE", "L'\\'"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tokens(c.text, c.dialect), c.tokens) << c.text;
    }
}

struct CollapseCase {
    Dialect dialect;
    const char* input;
    const char* expected;
};

TEST(CollapseOutsideQuotes, BlanksAndLineBreaksOutsideQuotesBecomeOneSpace) {
    const CollapseCase cases[] = {
        {Dialect::Common, "select  *   from\torders", "select * from\torders"},
        {Dialect::Common, "  select *\r\n\r\nfrom\n\norders  ", " select * from orders "},
        {Dialect::Common, "a \t b", "a \t b"},
        // Literals, names and dollar strings keep every byte.
        {Dialect::Postgres, "insert into t values ('Rossi    S.p.A.',\n  'a\r\n\tb')",
         "insert into t values ('Rossi    S.p.A.', 'a\r\n\tb')"},
        {Dialect::Postgres, "select \"a  b\",  $q$ x\n\n y $q$,  E'\\'  '",
         "select \"a  b\", $q$ x\n\n y $q$, E'\\'  '"},
        {Dialect::Sqlite, "select [a   b],  `c  d`", "select [a   b], `c  d`"},
        {Dialect::MySql, "select 'a\\'  b'  from  t", "select 'a\\'  b' from t"},
        // A -- comment becomes a /* */ comment, so that the next line stays a line of its own.
        {Dialect::Postgres, "select 1, -- the first\n  2  -- the second   \nfrom t",
         "select 1, /* the first */ 2 /* the second */ from t"},
        {Dialect::Postgres, "select 1 --", "select 1 /* */"},
        {Dialect::Postgres, "select 1 -- a */ b /* c --*/\n, 2",
         "select 1 /* a * / b / * c --* / */ , 2"},
        {Dialect::Postgres, "select 1 --/x\n", "select 1 /* /x */ "},
        {Dialect::MySql, "select 1 # note\n, 2 --!x\n", "select 1 /* note */ , 2 --!x "},
        {Dialect::MySql, "select 1 -- !x\n", "select 1 /* !x */ "},
        {Dialect::MySql, "select 1 --\t!x\n", "select 1 /*\t!x */ "},
        {Dialect::Postgres, "select 1 --!x\n", "select 1 /* !x */ "},
        // Two literals with a line break between them are one literal in PostgreSQL.
        {Dialect::Postgres, "select 'a'  \n  'b', 'c' 'd'", "select 'a'\n'b', 'c' 'd'"},
        {Dialect::Sqlite, "select 'a'\n'b'", "select 'a' 'b'"},
        // Block comments collapse like the text around them.
        {Dialect::Postgres, "select /* a\n\n  b */ 1", "select /* a b */ 1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sql::CollapseOutsideQuotes(c.input, c.dialect), c.expected) << c.input;
    }
}

// Spaces and line breaks go from both ends, but tabs stay. An unclosed literal or dollar string
// reaches to the end of the text, so the blanks after it belong to the quote and are kept; only
// the front is trimmed in those cases.
TEST(TrimOutsideQuotes, NeverCutsIntoAQuote) {
    EXPECT_EQ(sql::TrimOutsideQuotes(" \r\n select 1 \n", Dialect::Common), "select 1");
    EXPECT_EQ(sql::TrimOutsideQuotes("\tselect 1\t", Dialect::Common), "\tselect 1\t");
    EXPECT_EQ(sql::TrimOutsideQuotes(" select 'a  \n", Dialect::Common), "select 'a  \n");
    EXPECT_EQ(sql::TrimOutsideQuotes(" $$ x \n", Dialect::Postgres), "$$ x \n");
    EXPECT_EQ(sql::TrimOutsideQuotes(" \r\n ", Dialect::Postgres), "");
}

TEST(HasStatement, MoreThanBlanksCommentsAndSemicolons) {
    EXPECT_FALSE(sql::HasStatement("", Dialect::Sqlite));
    EXPECT_FALSE(sql::HasStatement(" ;\n-- c\n/* d */ ;", Dialect::Sqlite));
    // A comment that is never closed is still a comment, so the rest of the text counts as nothing
    // to run.
    EXPECT_FALSE(sql::HasStatement(" /* open", Dialect::Sqlite));
    EXPECT_TRUE(sql::HasStatement(" ; x", Dialect::Sqlite));
    EXPECT_TRUE(sql::HasStatement("-- c\nx", Dialect::Sqlite));
    // A comment of SQLite ends at a line feed only.
    EXPECT_FALSE(sql::HasStatement("-- c\rx", Dialect::Sqlite));
    // In PostgreSQL the carriage return ends the comment, which leaves the word x behind it as a
    // statement. The dialect alone turns the answer around for the same bytes.
    EXPECT_TRUE(sql::HasStatement("-- c\rx", Dialect::Postgres));
    // One token that is no blank, comment or semicolon is enough, even an empty literal. Whether
    // the server would accept the text is not asked.
    EXPECT_TRUE(sql::HasStatement("''", Dialect::Postgres));
    // MySQL runs the text of /*! */ and /*M! */; # and "-- " are its comments.
    EXPECT_TRUE(sql::HasStatement("/*!40101 SET NAMES utf8mb4 */;", Dialect::MySql));
    EXPECT_TRUE(sql::HasStatement("/*M!100100 SET x = 1 */", Dialect::MySql));
    // Outside MySQL the same form is an ordinary block comment, so a text made of it alone holds
    // no statement.
    EXPECT_FALSE(sql::HasStatement("/*!40101 x */", Dialect::Postgres));
    EXPECT_FALSE(sql::HasStatement("# c\n-- d\n/* e */;", Dialect::MySql));
}

TEST(MentionsCreateOrDrop, OutsideCommentsAnywhereInTheText) {
    struct Case {
        const char* text;
        bool significant;  // with letter case significant
        bool ignored;      // in any letter case
    };
    // The search is for the letters, not for whole words: created_at and airdrops both count.
    // Literals and dollar strings are searched too, so the DROP inside the do block is found,
    // though only with letter case ignored, because the significant form looks for lower case.
    // Only comments are left out, as the row with drop and create in comments shows.
    const Case cases[] = {
        {"create table t (a int)", true, true},
        {"CREATE TABLE t (a int)", false, true},
        {"drop table t", true, true},
        {"select created_at from t", true, true},
        {"select * from airdrops", true, true},
        {"select 'create' from t", true, true},
        {"do $$ begin execute 'DROP TABLE t'; end $$", false, true},
        {"select 1 /* drop */ -- create", false, false},
        {"insert into t values (1)", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            sql::MentionsCreateOrDrop(c.text, Dialect::Postgres, sql::LetterCase::Significant),
            c.significant)
            << c.text;
        EXPECT_EQ(sql::MentionsCreateOrDrop(c.text, Dialect::Postgres, sql::LetterCase::Ignored),
                  c.ignored)
            << c.text;
    }
}

TEST(DialectOfDbmsName, KnownNamesAndTheCommonForm) {
    EXPECT_EQ(sql::DialectOfDbmsName("PostgreSQL"), Dialect::Postgres);
    // The product name may have words around it, so a comparison with the whole string would not
    // do.
    EXPECT_EQ(sql::DialectOfDbmsName("EnterpriseDB PostgreSQL"), Dialect::Postgres);
    EXPECT_EQ(sql::DialectOfDbmsName("SQLite"), Dialect::Sqlite);
    EXPECT_EQ(sql::DialectOfDbmsName("MySQL"), Dialect::MySql);
    EXPECT_EQ(sql::DialectOfDbmsName("MariaDB"), Dialect::MySql);
    // A name that is not recognised, like an empty one, falls back to Common instead of failing.
    EXPECT_EQ(sql::DialectOfDbmsName("Microsoft SQL Server"), Dialect::Common);
    EXPECT_EQ(sql::DialectOfDbmsName(""), Dialect::Common);
    EXPECT_EQ(sql::DialectName(Dialect::Postgres), "PostgreSQL");
}

}  // namespace
