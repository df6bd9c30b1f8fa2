// Whether a PostgreSQL statement only reads, which decides whether a cursor stopped early may
// cancel it on the server.
#pragma once

#include <string_view>

namespace ado {

// True for a statement that only reads: SELECT, VALUES, TABLE, or WITH without a data-changing
// part; the words are looked at outside literals, quoted names and comments.
bool OnlyReads(std::string_view sql);

}  // namespace ado
