// What the program reads from the text of one statement, through the one tokenizer: the form
// Execute runs and keeps, whether there is a statement at all, and whether it may change the
// tables.
#pragma once

#include <string>
#include <string_view>

#include "sql/dialect.h"
#include "sql/lexer.h"

namespace sql {

// The one-line form of a statement typed over several lines. Outside literals, quoted names
// and dollar strings, every run of carriage returns, line feeds and spaces becomes one space
// and every other character (tabs included) stays; inside them nothing changes. A -- comment,
// which would swallow what follows once the lines are joined, becomes a /* */ comment with
// the same words. Between two literals, where PostgreSQL (and the standard) join the two
// when a line break separates them, a run holding a line break becomes one line feed.
std::string CollapseOutsideQuotes(std::string_view text, Dialect dialect);

// `text` without the line feeds, carriage returns and spaces at either end; a literal or
// quoted name that the text ends inside keeps its own.
std::string TrimOutsideQuotes(std::string_view text, Dialect dialect);

// True when the text holds more than blanks, comments and ";"; in MySQL a "/*! ... */" or
// "/*M! ... */" comment counts, as the server runs its text (dumps are full of them).
bool HasStatement(std::string_view text, Dialect dialect);
// Whether `token` of `text` is such a comment that MySQL runs.
bool IsExecutableComment(std::string_view text, const Token& token, Dialect dialect);

// True when the text, outside its comments, holds "create" or "drop": with letter case
// significant, or in any letter case.
enum class LetterCase { Significant, Ignored };
bool MentionsCreateOrDrop(std::string_view text, Dialect dialect, LetterCase letterCase);

}  // namespace sql
