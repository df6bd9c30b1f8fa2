// What the server said about a statement, as the window tells it: the error's DETAIL and
// HINT beside its message, the NOTICE and WARNING lines of the information box, and the place
// of the error in the SQL editor's text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ado/ado.h"

// The text of the error box: the description, then the server's DETAIL and HINT lines when it
// gave them ("DETAIL: Key (id)=(1) already exists.").
std::string ErrorBoxText(const ado::DataAccessError& error);

// The information box's line for a notice: "NOTICE: hello".
std::string NoticeLine(const ado::ServerNotice& notice);

// Where an error is in the editor's text: the bytes to select (an empty range at the end of
// the statement for an error at its end) and the line and column (from 1, the column in
// characters) of its start.
struct ErrorPlace {
    std::size_t start = 0;
    std::size_t end = 0;
    int line = 1;
    int column = 1;
};

// The place in `editorText` of the character `position` (from 0) of `statement`, the
// statement Execute made of that text (StatementOfEditorText: blanks and line breaks
// collapsed outside quotes, ends trimmed). The two are aligned character by character, a
// collapsed run of blanks and line breaks giving one space; none when they do not align
// whole (a comment Execute rewrote), so that a place is only ever the exact one, and none for
// a position outside the statement. The range covers the word, number or quoted name that
// starts there, else the one character.
std::optional<ErrorPlace> ErrorPlaceInEditorText(std::string_view editorText,
                                                 std::string_view statement, long position);

// The status bar's message for a failure at the place: the place first, where a narrow pane
// still shows it, then the failure's own message ("Line 2, column 5: malformed query, ...").
std::string ErrorPlaceMessage(std::string_view message, const ErrorPlace& place);
