// Which PostgreSQL statements are read through a cursor: one whole statement that only reads.
#include "ado/providers/postgres_read_only.h"

#include <gtest/gtest.h>

namespace {

struct ShapeCase {
    const char* statement;
    // False does not mean that the statement writes: SHOW, EXPLAIN and text with an unclosed quote
    // are false too.
    bool cursor;
};

// Semicolons and keywords count only outside quotes, dollar quotes and comments, and as whole
// words, so into_count is no INTO. FOR rules a cursor out only when it starts a locking clause,
// not in substring(s FOR 2). In E'\' the backslash escapes the quote and the literal stays open;
// comments nest, so two openings need two closings.
const ShapeCase kShapes[] = {
    {"SELECT * FROM t", true},
    {"  select 1;  -- done", true},
    {"VALUES (1)", true},
    {"TABLE t", true},
    {"(SELECT 1) UNION (SELECT 2)", true},
    {"WITH w AS (SELECT 1) SELECT * FROM w", true},
    {"SELECT 'a;b', \"c;d\", $$e;f$$, $tag$ $$ ; $tag$, E'\\';' FROM t", true},
    {"SELECT 1 /* a ; /* nested ; */ still */ FROM t", true},
    {"SELECT substring(s FOR 2) FROM t", true},
    {"SELECT into_count FROM t", true},
    {"SELECT 1; SELECT 2", false},
    {"SELECT 1;; ", false},
    {"SELECT 1; /* */ DELETE FROM t", false},
    {"SELECT * INTO copy FROM t", false},
    {"SELECT * FROM t FOR UPDATE", false},
    {"SELECT * FROM t FOR NO KEY UPDATE", false},
    {"SELECT * FROM t for share", false},
    {"SELECT * FROM t FOR KEY SHARE", false},
    {"SELECT $1", false},
    {"SELECT 'open", false},
    {"SELECT \"open", false},
    {"SELECT $x$ open", false},
    {"SELECT 1 /* open /* */", false},
    {"SELECT E'\\'", false},
    {"WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d", false},
    {"INSERT INTO t VALUES (1)", false},
    {"EXPLAIN SELECT 1", false},
    {"SHOW search_path", false},
    {"", false},
};

TEST(PostgresReadsThroughCursor, OneWholeStatementThatOnlyReads) {
    for (const auto& c : kShapes) {
        EXPECT_EQ(ado::ReadsThroughCursor(c.statement), c.cursor) << c.statement;
    }
}

}  // namespace
