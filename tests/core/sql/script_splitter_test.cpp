// The splitter of SQL scripts as a table of cases per dialect, each fed whole and a few bytes
// at a time, and the client command lines.
#include "sql/script_splitter.h"

#include <gtest/gtest.h>

namespace {

using sql::Dialect;
using sql::PieceKind;

// The pieces as one text each: "S <statement>" (";" added when a ";" ended it, " [copy]" when
// its data block follows), "C <client command line>", "R <rest of a COPY line>", "D <data>"
// (the data between two other pieces as one), "E <end of data>", "B" for the byte order mark.
std::vector<std::string> Split(const std::string& text, Dialect dialect, std::size_t chunk) {
    // A new splitter for each call, so one case cannot leave an open quote or a changed delimiter
    // to the next.
    sql::ScriptSplitter splitter(dialect);
    std::vector<std::string> pieces;
    // Called by the splitter once for each piece, in script order, during Feed() and Finish().
    auto keep = [&pieces](const sql::Piece& piece) {
        // Copied at once, so that the kept pieces do not depend on how long the splitter's text
        // lives.
        std::string text(piece.text);
        switch (piece.kind) {
            // Reported just for a mark at the very start of a script. The same bytes later on are
            // ordinary statement text.
            case PieceKind::ByteOrderMark:
                pieces.push_back("B");
                break;
            case PieceKind::Statement:
                // An empty rest without a semicolon says nothing and is left out of the list. An
                // empty statement that did have one stays as "S ;", as in "select 1;;".
                if (text.empty() && !piece.endedBySemicolon) break;
                // The flag means that a delimiter ended the statement, whichever is in force:
                // after DELIMITER ;; the text "END ;;" comes out as "END ;". Without this mark, a
                // last statement that simply runs out would look the same as a finished one.
                pieces.push_back("S " + text + (piece.endedBySemicolon ? ";" : "") +
                                 (piece.copyFromStdin ? " [copy]" : ""));
                break;
            // The whole line with its line end. A backslash command counts when no statement has
            // begun, so after "select 1" a line "\g" is part of the statement. DELIMITER lines
            // arrive here too, but in MySQL alone. A \copy ... from stdin has its data block like
            // COPY.
            case PieceKind::ClientCommand:
                pieces.push_back("C " + text + (piece.copyFromStdin ? " [copy]" : ""));
                break;
            // What stands behind the ";" of a COPY statement on the same line. The server gets the
            // data first, so this text comes up twice: "COPY t FROM stdin; select 2;" gives "R
            // select 2;" before the data and "S  select 2;" after it. With nothing there, the
            // newline alone is the rest and later begins the next statement.
            case PieceKind::CopyLineRest:
                pieces.push_back("R " + text);
                break;
            // Nothing in the data is read as SQL, so neither "drop table t;" nor "$$" in a row has
            // an effect.
            case PieceKind::CopyData:
                // How many pieces a block is cut into may depend on the size of the reads. Joining
                // neighbours makes the list the same for each chunk size.
                if (!pieces.empty() && pieces.back().starts_with("D ")) {
                    pieces.back() += text;
                } else {
                    pieces.push_back("D " + text);
                }
                break;
            // The line "\." with its line end. A line such as "\.x" is still data. When the script
            // stops before the marker, the end is reported with empty text and shows up as "E ".
            case PieceKind::CopyEnd:
                pieces.push_back("E " + text);
                break;
        }
    };
    // The chunk must be greater than 0, or the loop would not advance. substr() cuts the last
    // chunk to what is left, and an empty text feeds nothing and goes straight to Finish().
    for (std::size_t at = 0; at < text.size(); at += chunk) {
        splitter.Feed(std::string_view(text).substr(at, chunk), keep);
    }
    // Delivers what is still held back, such as a last statement without a semicolon or with an
    // unclosed quote.
    splitter.Finish(keep);
    return pieces;
}

struct SplitCase {
    // Also becomes the name of the test, so it must be unique and made of letters and digits.
    const char* name;
    Dialect dialect;
    std::string text;
    // The expected list in the notation of Split(), the same for all chunk sizes.
    std::vector<std::string> pieces;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SplitCase. Failures then show the name of the case instead of its raw bytes.
void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class ScriptSplitter : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ScriptSplitter, YieldsThePiecesWholeAndInChunks) {
    const SplitCase& c = GetParam();
    // 1 << 20 is 1,048,576 bytes, more than any case holds, so the whole text goes in with a
    // single Feed().
    EXPECT_EQ(Split(c.text, c.dialect, 1 << 20), c.pieces);
    // A statement, a quote or a marker split across reads comes out the same.
    EXPECT_EQ(Split(c.text, c.dialect, 1), c.pieces);
    EXPECT_EQ(Split(c.text, c.dialect, 3), c.pieces);
}

// Has a ";" in a literal, a ";" after each statement of the body, and the END of a CASE, which
// must not be taken for the end of the trigger. The closing semicolon is left off; the cases add
// it.
const std::string kSqliteTrigger =
    "create trigger t after insert on a begin\n"
    "  insert into log values ('x;y');\n"
    "  update a set n = case when n > 1 then 0 else n + 1 end;\n"
    "end";

// The CASE inside the body has its own END, so the two must be paired before the last END closes
// the body. The quoted name "case" after it is no keyword; counted as one, it would wait for a
// further END and swallow the next statement.
const std::string kAtomicFunction =
    "CREATE FUNCTION public.grade(n integer) RETURNS text\n"
    "    LANGUAGE sql\n"
    "    BEGIN ATOMIC\n"
    " SELECT\n"
    "         CASE\n"
    "             WHEN (grade.n > 5) THEN 'high;'::text\n"
    "             ELSE 'low'::text\n"
    "         END AS \"case\";\n"
    "END";

// Two statements in the body, so the splitter has to stay inside it after the first semicolon and
// not just skip one.
const std::string kAtomicProcedure =
    "CREATE PROCEDURE public.add_row()\n"
    "    LANGUAGE sql\n"
    "    BEGIN ATOMIC\n"
    " INSERT INTO public.log (m) VALUES ('from the body');\n"
    " INSERT INTO public.log (m) VALUES ('again');\n"
    "END";

// Two routines of the server's own information_schema.sql.
const std::string kIndexPosition =
    "/* Given an index's OID and an underlying-table column number, return the\n"
    " * column's position in the index (NULL if not there) */\n"
    "CREATE FUNCTION _pg_index_position(oid, smallint) RETURNS int\n"
    "    LANGUAGE sql STRICT STABLE\n"
    "BEGIN ATOMIC\n"
    "SELECT (ss.a).n FROM\n"
    "  (SELECT information_schema._pg_expandarray(indkey) AS a\n"
    "   FROM pg_catalog.pg_index WHERE indexrelid = $1) ss\n"
    "  WHERE (ss.a).x = $2;\n"
    "END";
// A body written as RETURN, without BEGIN. Its END belongs to the CASE, and the statement ends at
// the next semicolon.
const std::string kTrueTypeId =
    "CREATE FUNCTION _pg_truetypid(pg_attribute, pg_type) RETURNS oid\n"
    "    LANGUAGE sql\n"
    "RETURN CASE WHEN $2.typtype = 'd' THEN $2.typbasetype ELSE $1.atttypid END";

// Here begin is a column name behind a dot, and this trigger calls a function instead of having a
// body. If the word opened a block, the splitter would wait for an END that never comes and join
// the next statement to this one.
const std::string kBeginColumnTrigger =
    "CREATE TRIGGER t BEFORE UPDATE ON public.periods FOR EACH ROW WHEN ((old.begin IS "
    "DISTINCT FROM new.begin)) EXECUTE FUNCTION public.touch()";

// White space is not dropped: what follows a ";" belongs to the next piece, so "select 1;\nselect
// 2" gives "S \nselect 2", and a script that ends in a line break leaves a last piece with just
// that. A trigger or BEGIN ATOMIC body waits for its END, but a plain "begin;" is a statement of
// its own, as is a trigger without a body. A COPY is followed by data when it reads FROM stdin and
// its ";" was seen; other forms of COPY have none.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptSplitter,
    ::testing::Values(
        // What every dialect shares.
        SplitCase{"Empty", Dialect::Common, "", {}},
        SplitCase{
            "TwoOnOneLine", Dialect::Common, "select 1;select 2;", {"S select 1;", "S select 2;"}},
        SplitCase{"LastWithoutSemicolon",
                  Dialect::Sqlite,
                  "select 1;\nselect 2",
                  {"S select 1;", "S \nselect 2"}},
        SplitCase{"CrLfStaysByteForByte",
                  Dialect::Postgres,
                  "select 1;\r\ninsert into t values ('a\r\nb');\r\n",
                  {"S select 1;", "S \r\ninsert into t values ('a\r\nb');", "S \r\n"}},
        SplitCase{"SemicolonsInLiteralsAndNames",
                  Dialect::Common,
                  "insert into \"a;b\" values ('it''s;', 'x');y",
                  {"S insert into \"a;b\" values ('it''s;', 'x');", "S y"}},
        SplitCase{"SemicolonInComments",
                  Dialect::Sqlite,
                  "select 1 -- one; two\n/* three; */;x",
                  {"S select 1 -- one; two\n/* three; */;", "S x"}},
        SplitCase{"MinusAfterLiteralIsNoComment",
                  Dialect::Postgres,
                  "select '-'-1;x",
                  {"S select '-'-1;", "S x"}},
        SplitCase{"UnterminatedLiteralTakesTheRest",
                  Dialect::Common,
                  "select 1;select 'a;b;\nc",
                  {"S select 1;", "S select 'a;b;\nc"}},
        SplitCase{"InvalidUtf8PassesAsItIs",
                  Dialect::Common,
                  "select '\xff\xfe';x",
                  {"S select '\xff\xfe';", "S x"}},
        SplitCase{"ByteOrderMarkAtTheStart",
                  Dialect::Postgres,
                  "\xEF\xBB\xBFselect 1;",
                  {"B", "S select 1;"}},
        SplitCase{"ByteOrderMarkOnlyAtTheStart",
                  Dialect::Postgres,
                  "select '\xEF\xBB\xBF';\xEF\xBB",
                  {"S select '\xEF\xBB\xBF';", "S \xEF\xBB"}},

        // PostgreSQL.
        SplitCase{"PgEscapeStringTakesBackslashQuote",
                  Dialect::Postgres,
                  "select E'it\\'s; escaped', e'\\\\';x",
                  {"S select E'it\\'s; escaped', e'\\\\';", "S x"}},
        SplitCase{"PgPlainStringEndsAtItsQuoteAfterABackslash",
                  Dialect::Postgres,
                  "select 'C:\\';x",
                  {"S select 'C:\\';", "S x"}},
        SplitCase{"PgUnicodeStringTakesNoBackslashEscape",
                  Dialect::Postgres,
                  "select U&'\\' ;x",
                  {"S select U&'\\' ;", "S x"}},
        SplitCase{"PgWordEndingInEIsNoEscapeString",
                  Dialect::Postgres,
                  "select name'\\';x",
                  {"S select name'\\';", "S x"}},
        SplitCase{"PgNestedComments",
                  Dialect::Postgres,
                  "/* a /* b */ ; */ select 1;x",
                  {"S /* a /* b */ ; */ select 1;", "S x"}},
        SplitCase{"PgDollarQuotes",
                  Dialect::Postgres,
                  "create function f() returns int as $$ begin; return 1; end $$ language "
                  "plpgsql;select $a$ $$; $a$;x",
                  {"S create function f() returns int as $$ begin; return 1; end $$ language "
                   "plpgsql;",
                   "S select $a$ $$; $a$;", "S x"}},
        SplitCase{"PgParametersAndDollarsInNames",
                  Dialect::Postgres,
                  "select $1, a$b$ from t;select 1$$;$$;",
                  {"S select $1, a$b$ from t;", "S select 1$$;$$;"}},
        SplitCase{"PgBeginAtomicBodyIsOneStatement",
                  Dialect::Postgres,
                  kAtomicFunction + ";\n" + kAtomicProcedure + ";\nselect 1;",
                  {"S " + kAtomicFunction + ";", "S \n" + kAtomicProcedure + ";", "S \nselect 1;"}},
        SplitCase{"PgRoutinesOfTheServersInformationSchema",
                  Dialect::Postgres,
                  kIndexPosition + ";\n\n" + kTrueTypeId + ";\n",
                  {"S " + kIndexPosition + ";", "S \n\n" + kTrueTypeId + ";", "S \n"}},
        SplitCase{"PgEndAfterADotIsAName",
                  Dialect::Postgres,
                  "create or replace function f() returns int begin atomic select t.end from t; "
                  "end;x",
                  {"S create or replace function f() returns int begin atomic select t.end "
                   "from t; end;",
                   "S x"}},
        SplitCase{"PgTriggerIsNeverEndedByBeginAndEnd",
                  Dialect::Postgres,
                  kBeginColumnTrigger + ";\nselect 1;",
                  {"S " + kBeginColumnTrigger + ";", "S \nselect 1;"}},
        SplitCase{"PgTransactionBeginIsAStatement",
                  Dialect::Postgres,
                  "begin;insert into a values (1);commit;",
                  {"S begin;", "S insert into a values (1);", "S commit;"}},
        SplitCase{"PgSemicolonInParenthesesEndsNothing",
                  Dialect::Postgres,
                  "create rule r as on insert to t do also (insert into a values (1); insert "
                  "into b values (2));x",
                  {"S create rule r as on insert to t do also (insert into a values (1); "
                   "insert into b values (2));",
                   "S x"}},
        SplitCase{"PgCommentEndsAtCarriageReturn",
                  Dialect::Postgres,
                  "select 1 -- x\r;y",
                  {"S select 1 -- x\r;", "S y"}},

        // SQLite.
        SplitCase{"SqliteTriggerBodyIsOneStatement",
                  Dialect::Sqlite,
                  kSqliteTrigger + ";\nselect 1;",
                  {"S " + kSqliteTrigger + ";", "S \nselect 1;"}},
        SplitCase{"SqliteTemporaryTrigger",
                  Dialect::Sqlite,
                  "CREATE TEMP TRIGGER t AFTER DELETE ON a BEGIN DELETE FROM b; END;x",
                  {"S CREATE TEMP TRIGGER t AFTER DELETE ON a BEGIN DELETE FROM b; END;", "S x"}},
        SplitCase{"SqliteBracketAndBackquoteNames",
                  Dialect::Sqlite,
                  "create table [my;table] (`c;d`, \"e;f\");x",
                  {"S create table [my;table] (`c;d`, \"e;f\");", "S x"}},
        SplitCase{"SqliteCommentsDoNotNest",
                  Dialect::Sqlite,
                  "/* a /* b */ ; */ select 1;x",
                  {"S /* a /* b */ ;", "S  */ select 1;", "S x"}},
        SplitCase{"SqliteSlashStarSlashDoesNotClose",
                  Dialect::Sqlite,
                  "/*/;*/a;b",
                  {"S /*/;*/a;", "S b"}},
        SplitCase{"SqliteDollarIsNoQuote",
                  Dialect::Sqlite,
                  "select $a;select '$$';",
                  {"S select $a;", "S select '$$';"}},
        SplitCase{"SqliteTransactionBeginIsNoTriggerBody",
                  Dialect::Sqlite,
                  "BEGIN TRANSACTION;insert into a values (1);COMMIT;",
                  {"S BEGIN TRANSACTION;", "S insert into a values (1);", "S COMMIT;"}},

        // MySQL and the common form.
        SplitCase{"MySqlBackslashEscapesAndHashComments",
                  Dialect::MySql,
                  "select 'it\\'s;', \"a\\\";\" # c;\n;select `a;b`;x",
                  {"S select 'it\\'s;', \"a\\\";\" # c;\n;", "S select `a;b`;", "S x"}},
        SplitCase{"MySqlDashDashNeedsABlank",
                  Dialect::MySql,
                  "select 1--1;select 1 -- c;\n;x",
                  {"S select 1--1;", "S select 1 -- c;\n;", "S x"}},
        // mariadb-dump's form: the body's ";" ends no statement while ";;" ends them.
        SplitCase{"MySqlDelimiterLinesChangeTheEnd",
                  Dialect::MySql,
                  "DELIMITER ;;\nCREATE TRIGGER t BEFORE INSERT ON a FOR EACH ROW BEGIN SET "
                  "NEW.n = 1; SET NEW.s = ';;'; END ;;\nDELIMITER ;\nselect 1;",
                  {"C DELIMITER ;;\n",
                   "S CREATE TRIGGER t BEFORE INSERT ON a FOR EACH ROW BEGIN SET NEW.n = 1; SET "
                   "NEW.s = ';;'; END ;",
                   "S \n", "C DELIMITER ;\n", "S select 1;"}},
        SplitCase{"MySqlDelimiterInsideAWordAndAcrossCharacters",
                  Dialect::MySql,
                  "delimiter $$\nselect 1 as `a$$b` /* $$ */$$select 2 # $$\n$$delimiter //\n"
                  "select 3//\nDelimiter ;\nselect 4;select 5",
                  {"C delimiter $$\n", "S select 1 as `a$$b` /* $$ */;", "S select 2 # $$\n;",
                   "C delimiter //\n", "S select 3;", "S \n", "C Delimiter ;\n", "S select 4;",
                   "S select 5"}},
        SplitCase{"DelimiterIsAWordElsewhere",
                  Dialect::Postgres,
                  "DELIMITER ;;\nselect 1;;",
                  {"S DELIMITER ;", "S ;", "S \nselect 1;", "S ;"}},
        SplitCase{"CommonNamesAndNestedComments",
                  Dialect::Common,
                  "select [a;b], `c;d` /* /* */ ; */;x",
                  {"S select [a;b], `c;d` /* /* */ ; */;", "S x"}},
        SplitCase{"CommonTriggerBodyWaitsForEnd",
                  Dialect::Common,
                  "create or replace trigger t before insert on a for each row begin if x then "
                  "set y = 1; end if; end;x",
                  {"S create or replace trigger t before insert on a for each row begin if x "
                   "then set y = 1; end if; end;",
                   "S x"}},
        SplitCase{
            "CommonTriggerWithoutBeginEndsAtItsSemicolon",
            Dialect::Common,
            "create trigger t before insert on a for each row execute function f();x",
            {"S create trigger t before insert on a for each row execute function f();", "S x"}},

        // Client command lines.
        SplitCase{
            "ClientCommandLineIsItsOwnPiece",
            Dialect::Postgres,
            "\\echo Use \"CREATE EXTENSION x; y\" to load this file. \\quit\nselect 1;",
            {"C \\echo Use \"CREATE EXTENSION x; y\" to load this file. \\quit\n", "S select 1;"}},
        SplitCase{"ClientCommandAfterComments",
                  Dialect::Postgres,
                  "-- dump\r\n\r\n\\restrict abc\r\nSET x = 1;\n  \\unrestrict abc",
                  {"S -- dump\r\n\r\n", "C \\restrict abc\r\n", "S SET x = 1;", "S \n  ",
                   "C \\unrestrict abc"}},
        SplitCase{"BackslashInsideAStatementIsText",
                  Dialect::Postgres,
                  "select 1\n\\g\n;x",
                  {"S select 1\n\\g\n;", "S x"}},
        SplitCase{"ClientCommandInEveryDialect",
                  Dialect::Sqlite,
                  "select 1; \\q\nselect 2;",
                  {"S select 1;", "S  ", "C \\q\n", "S select 2;"}},

        // COPY ... FROM STDIN data blocks.
        SplitCase{"CopyDataIsNeverAStatement",
                  Dialect::Postgres,
                  "COPY public.t (a, b) FROM stdin;\n1\tx;y\n2\t$$\ndrop table t;\n\\.\n"
                  "select 1;",
                  {"S COPY public.t (a, b) FROM stdin; [copy]", "R \n",
                   "D 1\tx;y\n2\t$$\ndrop table t;\n", "E \\.\n", "S \nselect 1;"}},
        SplitCase{"CopyDataWithCrLfAndAnEndMarkerLookalike",
                  Dialect::Postgres,
                  "copy t from STDIN with (format csv);\r\n\\.x\r\n\"a\r\nb\"\r\n\\.\r\nselect 1",
                  {"S copy t from STDIN with (format csv); [copy]", "R \r\n",
                   "D \\.x\r\n\"a\r\nb\"\r\n", "E \\.\r\n", "S \r\nselect 1"}},
        SplitCase{"CopyDataToTheEndOfTheFile",
                  Dialect::Postgres,
                  "COPY t FROM stdin;\n1\n2",
                  {"S COPY t FROM stdin; [copy]", "R \n", "D 1\n2", "E ", "S \n"}},
        SplitCase{"CopyEndMarkerOnTheLastLine",
                  Dialect::Sqlite,
                  "COPY t FROM stdin;\n1\n\\.",
                  {"S COPY t FROM stdin; [copy]", "R \n", "D 1\n", "E \\.", "S \n"}},
        SplitCase{"CopyLineRestRunsAfterTheData",
                  Dialect::Postgres,
                  "COPY t FROM stdin; select 2;\n1\n\\.\nselect 3;",
                  {"S COPY t FROM stdin; [copy]", "R  select 2;\n", "D 1\n", "E \\.\n",
                   "S  select 2;", "S \nselect 3;"}},
        SplitCase{"ClientCopyFromStdinHasDataToo",
                  Dialect::Postgres,
                  "\\copy t (a) FROM STDIN\n1\n\\.\nselect 1;",
                  {"C \\copy t (a) FROM STDIN\n [copy]", "D 1\n", "E \\.\n", "S select 1;"}},
        SplitCase{"OtherCopiesHaveNoData",
                  Dialect::Postgres,
                  "copy (select 1 from stdin) to stdout;copy t from '/x';copy t to stdin;x",
                  {"S copy (select 1 from stdin) to stdout;", "S copy t from '/x';",
                   "S copy t to stdin;", "S x"}},
        SplitCase{"CopyWithoutSemicolonAtTheEnd",
                  Dialect::Postgres,
                  "COPY t FROM stdin",
                  {"S COPY t FROM stdin"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptSplitterState, IsReadyForANewScriptAfterFinish) {
    sql::ScriptSplitter splitter(Dialect::Postgres);
    std::vector<std::string> pieces;
    // Keeps every piece without filtering, so an unexpected empty one would make the comparison
    // below fail.
    auto keep = [&pieces](const sql::Piece& piece) { pieces.emplace_back(piece.text); };
    // Stops inside a data block, without the "\." line. If that state lived on, the next script
    // would be taken for COPY data.
    splitter.Feed("COPY t FROM stdin;\n1", keep);
    splitter.Finish(keep);
    pieces.clear();
    // The mark must be recognised again, which shows that the splitter knows it is at the start of
    // a new script. The literal left open here must not keep Finish() from handing out the rest.
    splitter.Feed("\xEF\xBB\xBFselect 'a", keep);
    splitter.Finish(keep);
    EXPECT_EQ(pieces, (std::vector<std::string>{"\xEF\xBB\xBF", "select 'a"}));
}

TEST(ScriptSplitterState, StatementsSayWhetherTheyHoldMoreThanComments) {
    sql::ScriptSplitter splitter(Dialect::Postgres);
    std::vector<bool> content;
    auto keep = [&content](const sql::Piece& piece) { content.push_back(piece.content); };
    // Three statements: a line comment, a block comment and the word x, each with its semicolon. A
    // caller can use the flag to skip the first two, which have nothing to run. The semicolon does
    // not count as content, and Finish() adds no fourth piece, since nothing is left.
    splitter.Feed("-- only a comment\n;/* and */ ;x;", keep);
    splitter.Finish(keep);
    EXPECT_EQ(content, (std::vector<bool>{false, false, true}));
}

// MySQL runs the text of /*! ... */ and /*M! ... */; elsewhere they are comments.
TEST(ScriptSplitterState, ExecutableCommentsAreStatementsInMySql) {
    // The same input goes through both dialects, so the difference in the flags comes from the
    // dialect alone.
    for (const Dialect dialect : {Dialect::MySql, Dialect::Postgres}) {
        sql::ScriptSplitter splitter(dialect);
        std::vector<bool> content;
        auto keep = [&content](const sql::Piece& piece) { content.push_back(piece.content); };
        splitter.Feed("/*!40101 SET NAMES utf8mb4 */;/*M!100100 SET x = 1 */;/* plain */;", keep);
        splitter.Finish(keep);
        const bool mysql = dialect == Dialect::MySql;
        // For MySql this is true, true, false, and for Postgres false three times. The plain
        // comment at the end shows that MySql does not count every comment as content.
        EXPECT_EQ(content, (std::vector<bool>{mysql, mysql, false}));
    }
}

TEST(ClientCommandNames, CommandsOfALineOutsideQuotes) {
    struct Case {
        const char* line;
        std::vector<std::string> names;
    };
    // A backslash word inside single, double or back quotes is an argument and not a command. In
    // 'it''s \'quoted' neither the doubled quote nor the escaped one closes the literal, so the \q
    // after it stands outside and counts. The separator "\\" is listed as a name of its own, and
    // the SQL behind it adds nothing. Arguments and line ends are left out of the names.
    const Case cases[] = {
        {"\\echo Use \"CREATE EXTENSION x\" to load this file. \\quit\n", {"\\echo", "\\quit"}},
        {"\\restrict 4fGh\r\n", {"\\restrict"}},
        {"\\q", {"\\q"}},
        {"\\echo '\\quit' \"\\q\" `\\q`\n", {"\\echo"}},
        {"\\echo 'it''s \\'quoted' \\q", {"\\echo", "\\q"}},
        {"\\set x 1 \\\\ select 1", {"\\set", "\\\\"}},
        {"\\connect \"dbname=x password=y\"\n", {"\\connect"}},
    };
    for (const Case& c : cases) EXPECT_EQ(sql::ClientCommandNames(c.line), c.names) << c.line;
    // The whole name has to match. "\qecho" begins with "\q" but does not end the script, so
    // comparing just the start would cut scripts short.
    EXPECT_TRUE(sql::EndsScript("\\q"));
    EXPECT_TRUE(sql::EndsScript("\\quit"));
    EXPECT_FALSE(sql::EndsScript("\\qecho"));
    EXPECT_FALSE(sql::EndsScript("\\echo"));
}

}  // namespace
