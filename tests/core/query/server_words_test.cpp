// The error box's text, the notice lines and the place of an error in the editor's text.
#include "query/server_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query/execute_report.h"

namespace {

TEST(ServerWords, ErrorBoxTextAddsDetailAndHintLines) {
    EXPECT_EQ(ErrorBoxText(ado::DataAccessError(ado::kErrInCommand, "bad")), "bad");
    EXPECT_EQ(ErrorBoxText(ado::DataAccessError(
                  ado::kErrIntegrityViolation, "duplicate key",
                  ado::ErrorDiagnostics{"Key (id)=(1) already exists.", "", -1})),
              "duplicate key\nDETAIL: Key (id)=(1) already exists.");
    EXPECT_EQ(ErrorBoxText(ado::DataAccessError(ado::kErrInCommand, "no function",
                                                ado::ErrorDiagnostics{"d", "h", 3})),
              "no function\nDETAIL: d\nHINT: h");
    EXPECT_EQ(NoticeLine({"WARNING", "careful"}), "WARNING: careful");
}

// Each character of the statement maps back to the editor's text, however its blanks and line
// breaks were collapsed; the check is that the place holds the statement's own character.
TEST(ServerWords, ErrorPlaceMapsTheStatementBackToTheEditorText) {
    struct Case {
        std::string editor;
        long position;
        std::string selected;
        int line, column;
    };
    const std::vector<Case> cases = {
        {"select nosuch from t", 7, "nosuch", 1, 8},
        {"\r\n  select 1\r\n\r\n   from   nosuch  \r\n", 14, "nosuch", 4, 11},
        {"select\n\n\tx", 7, "\t", 3, 1},  // a tab is kept, and counts as one column
        {"select 'ä€' ,\n  ünknown", 14, "ünknown", 2, 3},
        {"select \"Mixed Name\" from t", 7, "\"Mixed Name\"", 1, 8},
        {"select 1 +  \n ", 10, "", 1, 11},  // at the end of the input
        {"select a+-b", 9, "-", 1, 10},
        // A literal keeps its blanks and line breaks: the place after it counts them.
        {"select 'a  \n  b',\n\n  nosuch", 18, "nosuch", 4, 3},
        {"select $$ x\n\n $$,   nosuch", 18, "nosuch", 3, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editor);
        const std::string statement = StatementOfEditorText(c.editor, sql::Dialect::Postgres);
        const auto place = ErrorPlaceInEditorText(c.editor, statement, c.position);
        ASSERT_TRUE(place);
        EXPECT_EQ(c.editor.substr(place->start, place->end - place->start), c.selected);
        EXPECT_EQ(place->line, c.line);
        EXPECT_EQ(place->column, c.column);
    }
    EXPECT_EQ(ErrorPlaceMessage("malformed", {0, 1, 3, 5}), "Line 3, column 5: malformed");
}

// Against every character of a few texts: the place's first byte is where the statement's
// character came from (a blank run for a space).
TEST(ServerWords, ErrorPlaceOfEveryCharacterIsItsOrigin) {
    for (const std::string editor :
         {"  a  b\r\n\r\nc d ", "x", "é\n\n ü€ z\t", "select ' a \n\n b '  ,\r\n x"}) {
        const std::string statement = StatementOfEditorText(editor, sql::Dialect::Postgres);
        long characters = 0;
        for (std::size_t i = 0; i < statement.size(); ++i) {
            if ((static_cast<unsigned char>(statement[i]) & 0xC0) == 0x80) continue;
            const auto place = ErrorPlaceInEditorText(editor, statement, characters);
            ASSERT_TRUE(place) << editor << " " << characters;
            if (statement[i] == ' ') {
                const char at = editor[place->start];
                EXPECT_TRUE(at == ' ' || at == '\r' || at == '\n') << editor << " " << i;
            } else {
                EXPECT_EQ(editor[place->start], statement[i]) << editor << " " << i;
            }
            ++characters;
        }
        // Past the end: the end itself, then nothing.
        const auto end = ErrorPlaceInEditorText(editor, statement, characters);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->start, end->end);
        EXPECT_FALSE(ErrorPlaceInEditorText(editor, statement, characters + 1));
    }
    EXPECT_FALSE(ErrorPlaceInEditorText("select 1", "select 1", -1));
    EXPECT_FALSE(ErrorPlaceInEditorText("", "", 1));
    // A text that is not what the statement came from, or a comment Execute rewrote: no place
    // rather than a wrong one.
    EXPECT_FALSE(ErrorPlaceInEditorText("select 2", "select 1", 7));
    const std::string commented = "select 1 -- one\n, nosuch";
    const std::string ran = StatementOfEditorText(commented, sql::Dialect::Postgres);
    ASSERT_NE(ran.find("/*"), std::string::npos) << ran;
    EXPECT_FALSE(ErrorPlaceInEditorText(commented, ran, static_cast<long>(ran.find("nosuch"))));
}

}  // namespace
