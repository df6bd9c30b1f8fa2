// A fault of psqlODBC itself (13.02, as Debian 12 ships it) that nothing of the program can keep
// away, pinned here: the stop test that avoids it learns from this test when the driver no
// longer has it.
//
// psqlODBC reads a big result a FETCH at a time (the program asks for a cursor of 2000 rows a
// fetch). When SQLFetch has read the rows of its cache it sends the next FETCH, and reads the
// answer into the same result. If the link ends after the first rows of that answer have
// arrived and before the rest, the driver reports the failure through a connection it was
// handed as null (CC_from_PGresult on its path of a next fetch) and the process dies of
// SIGSEGV: no cancel, no other thread, only a link that ends. A link that ends before a whole
// row of the answer has arrived gives a clean error.
#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <stdexcept>
#include <string>

#include "ado/ado.h"
#include "support/test_support.h"
#include "support/trickle_proxy.h"

namespace {

using test_support::Env;

struct LinkEndCase {
    const char* name;
    long bytes;  // of the next FETCH's answer that reach the driver before the link ends
    bool dies;
};

void PrintTo(const LinkEndCase& c, std::ostream* os) { *os << c.name; }

class PsqlodbcOnALinkThatEnds : public ::testing::TestWithParam<LinkEndCase> {};

// Reads a big result through psqlODBC over a link that ends `bytes` into the answer of the
// driver's next FETCH; the rows read before the read failed.
long ReadUntilTheLinkEnds(long bytes) {
    test_support::TrickleProxy proxy(Env("TARVOLENT_PG_SOCKET_DIR") + "/.s.PGSQL." +
                                     Env("TARVOLENT_PG_PORT"));
    if (!proxy.ok()) throw std::runtime_error("the proxy did not start");
    ado::Connection connection;
    connection.Open("DSN=" + Env("TARVOLENT_ODBC_PG_DSN") + ";Servername=127.0.0.1;Port=" +
                        std::to_string(proxy.Port()) + ";SSLmode=disable;",
                    "", "");
    ado::RecordsetPtr rows = connection.Execute(
        "select g, repeat('x', 200) from generate_series(1, 100000) g", nullptr, -1);
    long read = 0;
    try {
        // The statement's own answer has come whole: the next request is a FETCH.
        proxy.EndInTheNextAnswer(bytes);
        for (; !rows->IsEOF(); rows->MoveNext()) ++read;
    } catch (const ado::DataAccessError&) {
        return read;
    }
    throw std::runtime_error("every row came, through a link that ended");
}

TEST_P(PsqlodbcOnALinkThatEnds, InTheAnswerOfItsNextFetch) {
    REQUIRE_TEST_SERVERS();
    const LinkEndCase& c = GetParam();
    if (c.dies) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // The sanitizer reports the signal and ends the process itself.
        EXPECT_EXIT(
            ReadUntilTheLinkEnds(c.bytes), [](int status) { return status != 0; }, "SEGV");
#else
        EXPECT_EXIT(ReadUntilTheLinkEnds(c.bytes), ::testing::KilledBySignal(SIGSEGV), "");
#endif
    } else {
        // The rows of the first FETCH, none of the next.
        const long read = ReadUntilTheLinkEnds(c.bytes);
        EXPECT_GT(read, 0);
        EXPECT_LE(read, 2000);
    }
}

// A row of the answer is some 220 bytes, after a row description of some 50.
INSTANTIATE_TEST_SUITE_P(Cases, PsqlodbcOnALinkThatEnds,
                         ::testing::Values(LinkEndCase{"BeforeTheAnswer", 0, false},
                                           LinkEndCase{"InsideTheFirstRow", 100, false},
                                           LinkEndCase{"AfterTheFirstRows", 4096, true}),
                         [](const ::testing::TestParamInfo<LinkEndCase>& info) {
                             return info.param.name;
                         });

}  // namespace
