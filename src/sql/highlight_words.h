// The words the SQL editor colours: the keywords, then the type names, each list in lower
// case and separated by blanks, as the editor's lexer takes them.
#pragma once

namespace sql {

inline constexpr char kHighlightedKeywords[] =
    "add all alter and any as asc begin between by cascade case check column commit constraint "
    "create cross default delete desc distinct drop else end escape except exists foreign from "
    "full group having in index inner insert intersect into is join key left like limit not "
    "null offset on or order outer primary references right rollback select set table then "
    "transaction trigger union unique update values view when where with";
inline constexpr char kHighlightedTypes[] =
    "bigint binary bit blob boolean char date datetime decimal double float int integer "
    "numeric real smallint text time timestamp tinyint varbinary varchar";

}  // namespace sql
