// Whether a PostgreSQL statement only reads, which decides whether a cursor stopped early may
// cancel it on the server, and whether its first rows may be read through a cursor.
#pragma once

#include <string_view>

namespace ado {

// True for a statement that only reads: SELECT, VALUES, TABLE, or WITH without a data-changing
// part; the words are looked at outside literals, quoted names and comments.
bool OnlyReads(std::string_view sql);

// True for one whole statement that only reads and may run as a cursor's query with the same
// rows: no second statement, no literal or comment left open at its end, no SELECT ... INTO
// (which makes a table), no FOR UPDATE or FOR SHARE (which lock every row read) and no
// parameter ($1).
bool ReadsThroughCursor(std::string_view sql);

}  // namespace ado
