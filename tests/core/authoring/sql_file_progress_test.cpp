#include "authoring/sql_file_progress.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(SqlFileProgress, TheStatementAtWorkAndAboutHowManyTheFileHolds) {
    struct Case {
        std::uint64_t statement, read, total;
        const char* text;
    };
    constexpr std::uint64_t kTen = 10ull << 30;  // a file of 10 GiB
    const Case cases[] = {
        {41200, 412000, 1000000, "Statement 41,200 of about 100,000"},
        // Three leading digits while the file is read, rounded to the nearest.
        {1, 3, 1000, "Statement 1 of about 333"},
        {12345, 1000, 10001, "Statement 12,345 of about 123,000"},
        {7, 996, 1000, "Statement 7 of about 7"},
        // Never fewer than the statements already met.
        {1001, 999, 1000, "Statement 1,001 of about 1,001"},
        // Read whole: the count is the count.
        {123456, 5000, 5000, "Statement 123,456 of about 123,456"},
        // Nothing known of the size, or nothing read yet.
        {7, 0, 1000, "Statement 7"},
        {7, 100, 0, "Statement 7"},
        // Huge files and counts do not overflow.
        {4000000000ull, kTen / 4, kTen, "Statement 4,000,000,000 of about 16,000,000,000"},
        {999, 1, kTen, "Statement 999 of about 10,700,000,000,000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(authoring::SqlFileProgressText(c.statement, c.read, c.total), c.text)
            << c.statement << " " << c.read << " " << c.total;
    }
}

}  // namespace
