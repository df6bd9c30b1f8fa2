// Load on every provider: a 100 MB value, 200 statements and 50 connect/disconnect cycles, with
// the process's memory printed ("load: ..." lines; the test command collects them). Memory is
// bounded by generous factors: the point is to catch a leak or a whole result held in memory,
// not to time anything.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "../core/query/recorders.h"
#include "load_support.h"
#include "session/brindlex_doc.h"
#include "support/provider_paths.h"
#include "support/test_support.h"

namespace {

using load_test::PeakKib;
using load_test::ResetPeak;
using load_test::RssKib;

class ProviderLoad : public ::testing::TestWithParam<test_support::ProviderPath> {
  protected:
    void SetUp() override {
        if (GetParam().needsServers) REQUIRE_TEST_SERVERS();
    }
    std::string Connection() const { return GetParam().connection(dir_.path().string()); }

    test_support::TempDir dir_;
};

TEST_P(ProviderLoad, AHundredMegabyteValueIsReadAndCutWithItsPeakMemoryPrinted) {
    CBrindlexDoc doc;
    ASSERT_EQ(doc.OpenSession(Connection(), "", ""), 1) << doc.LastOpenError();
    // The value is stored first, so that only reading it is measured.
    const std::string table = test_support::UniqueName("load_value");
    doc.m_pConnection->Execute(
        "create table " + table + " as select " + GetParam().engine->hundredMegabytes + " as v",
        nullptr, ado::adCmdUnspecified);
    CQueryRunner runner(doc);
    runner.SetMaxDataLength(40);
    query_test::RecordingPresentation list;
    query_test::RecordingErrorDisplay errors;
    const long before = RssKib();
    ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    const int rows = runner.RunQuery("select v from " + table, list, &errors);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = PeakKib();
    doc.m_pConnection->Execute("drop table " + table, nullptr, ado::adCmdUnspecified);
    ASSERT_EQ(rows, 1) << (errors.shown.empty() ? "" : errors.shown[0].text);
    EXPECT_EQ(list.rows.at(0).at(0), std::string(40, 'x'));
    std::printf("load: %s: 100 MB value in %.2f s, peak memory %ld MB above the %ld MB before\n",
                GetParam().name.c_str(), seconds, (peak - before) / 1024, before / 1024);
    // The figure is printed to be read; the bound only catches a runaway (the ODBC path holds
    // several copies of a long value: the driver's, the wide text and the narrow one).
    EXPECT_LT(peak - before, 16 * 100 * 1024) << "KiB";
}

TEST_P(ProviderLoad, TwoHundredStatementsAndFiftyConnectCyclesKeepMemoryFlat) {
    CBrindlexDoc doc;
    load_test::Discard list;
    const auto cycle = [&](int statements) {
        ASSERT_EQ(doc.OpenSession(Connection(), "", ""), 1) << doc.LastOpenError();
        CQueryRunner runner(doc);
        for (int i = 0; i < statements; ++i) {
            ASSERT_EQ(
                runner.RunQuery("select " + std::to_string(i) + ", 'row text'", list, nullptr), 1);
        }
        doc.Disconnect();
    };
    for (int warm = 0; warm < 3; ++warm) cycle(10);
    long before = RssKib();
    cycle(200);
    long after = RssKib();
    std::printf("load: %s: 200 statements: memory %ld KB before, %ld KB after (%+ld KB)\n",
                GetParam().name.c_str(), before, after, after - before);
    EXPECT_LT(after, 2 * before + 8 * 1024) << "KiB";

    before = RssKib();
    for (int i = 0; i < 50; ++i) cycle(1);
    after = RssKib();
    std::printf(
        "load: %s: 50 connect/disconnect cycles: memory %ld KB before, %ld KB after "
        "(%+ld KB)\n",
        GetParam().name.c_str(), before, after, after - before);
    EXPECT_LT(after, 2 * before + 8 * 1024) << "KiB";
}

INSTANTIATE_TEST_SUITE_P(Providers, ProviderLoad,
                         ::testing::ValuesIn(test_support::ProviderPaths()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
