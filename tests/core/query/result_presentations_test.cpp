/*
 * Checks how a result becomes text in memory or a file on disk by driving the presentations
 * directly, with no query or database behind them. The calls come in a fixed order: start, the
 * column names, end of header, then each row's start, cells and end, and finish last. A new start
 * replaces the earlier text, and a run that never reaches finish must leave nothing in the
 * directory.
 */
#include "query/result_presentations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "recorders.h"
#include "support/test_support.h"

namespace query_test {
namespace {

// Drives a presentation through a whole result.
void Present(CPresentation& p, const std::vector<std::string>& header,
             const std::vector<std::vector<std::string>>& rows) {
    p.Start();
    for (std::size_t i = 0; i < header.size(); ++i) p.Column(static_cast<int>(i), header[i]);
    p.EndHeader();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        p.RowStart(static_cast<int>(r));
        for (std::size_t i = 0; i < rows[r].size(); ++i) {
            p.Cell(static_cast<int>(r), static_cast<int>(i), rows[r][i]);
        }
        p.RowEnd();
    }
    p.Finish();
}

TEST(TextPresentation, ReplacesThePreviousText) {
    CTextBlocks text = "old";
    CTextPresentation p(text);
    Present(p, {"A", "B"}, {{"1", "2"}, {"", "x"}});
    // Every column name is followed by a tab, the last one too, while in a row the tab stands only
    // between cells. An empty first cell therefore leaves a line that begins with a tab.
    EXPECT_EQ(text.str(), "A\tB\t\r\n" + std::string(146, '-') + "\r\n1\t2\r\n\tx\r\n");
    Present(p, {"C"}, {});
    EXPECT_EQ(text.str(), "C\t\r\n" + std::string(146, '-') + "\r\n");
}

TEST(FilePresentation, WritesLargeResultsWholeAndLeavesNoTemporaryFile) {
    test_support::TempDir dir;
    CFilePresentation p(dir.path().string(), 0, nullptr);
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 50000; ++r)
        rows.push_back({std::to_string(r), "value " + std::to_string(r)});
    rows.push_back({std::string(3 << 20, 'h'), "after"});  // larger than any write buffer
    Present(p, {"id", "text"}, rows);
    // The file holds the same text as the memory form and one zero byte after it.
    EXPECT_EQ(test_support::ReadFile(p.ResultPath()),
              ResultText({"id", "text"}, rows) + std::string(1, '\0'));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(FilePresentation, AnUnfinishedRunRemovesItsTemporaryFile) {
    test_support::TempDir dir;
    {
        CFilePresentation p(dir.path().string(), 1, nullptr);
        p.Start();
        p.Column(0, "A");
        // The block ends without Finish, so the destructor has to do the cleaning up before the
        // directory is checked.
        p.EndHeader();
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(FilePresentation, FailuresToCreateTheFileRaise) {
    test_support::TempDir dir;
    // A directory that is missing, and a "directory" that is a file.
    { std::ofstream(dir.File("plain")) << "x"; }
    for (const std::string& where : {dir.File("missing"), dir.File("plain")}) {
        CFilePresentation p(where, 1, nullptr);
        EXPECT_THROW(p.Start(), std::system_error) << where;
    }
}

TEST(FilePresentation, ShowsTheFileOnlyWhenAsked) {
    test_support::TempDir dir;
    for (int autoShow : {0, 1, 2}) {
        RecordingShell shell;
        CFilePresentation p(dir.path().string(), autoShow, &shell);
        Present(p, {"A"}, {{"1"}});
        // Only the value 1 opens the file; 2 counts as off, just as 0 does.
        EXPECT_EQ(shell.opened.size(), autoShow == 1 ? 1u : 0u) << autoShow;
    }
}

}  // namespace
}  // namespace query_test
