#include "dialogs/sql_editor_style.h"

#include <wx/stc/stc.h>

namespace {

const char* const kSqlKeywords =
    "add all alter and any as asc begin between by cascade case check column commit constraint "
    "create cross default delete desc distinct drop else end escape except exists foreign from "
    "full group having in index inner insert intersect into is join key left like limit not "
    "null offset on or order outer primary references right rollback select set table then "
    "transaction trigger union unique update values view when where with";
const char* const kSqlTypes =
    "bigint binary bit blob boolean char date datetime decimal double float int integer "
    "numeric real smallint text time timestamp tinyint varbinary varchar";

}  // namespace

void StyleSqlEditor(wxStyledTextCtrl* e, const wxFont& font) {
    e->SetLexer(wxSTC_LEX_SQL);
    e->SetKeyWords(0, kSqlKeywords);
    e->SetKeyWords(1, kSqlTypes);
    e->SetWrapMode(wxSTC_WRAP_NONE);
    e->SetMarginWidth(1, 0);
    e->SetUseHorizontalScrollBar(true);
    e->StyleSetFont(wxSTC_STYLE_DEFAULT, const_cast<wxFont&>(font));
    e->StyleClearAll();
    e->StyleSetForeground(wxSTC_SQL_WORD, wxColour(0, 0, 160));
    e->StyleSetBold(wxSTC_SQL_WORD, true);
    e->StyleSetForeground(wxSTC_SQL_WORD2, wxColour(0, 110, 140));
    e->StyleSetForeground(wxSTC_SQL_STRING, wxColour(150, 40, 0));
    e->StyleSetForeground(wxSTC_SQL_CHARACTER, wxColour(150, 40, 0));
    e->StyleSetForeground(wxSTC_SQL_NUMBER, wxColour(120, 0, 120));
    e->StyleSetForeground(wxSTC_SQL_COMMENT, wxColour(0, 120, 0));
    e->StyleSetForeground(wxSTC_SQL_COMMENTLINE, wxColour(0, 120, 0));
    e->StyleSetForeground(wxSTC_SQL_OPERATOR, wxColour(60, 60, 60));
}
