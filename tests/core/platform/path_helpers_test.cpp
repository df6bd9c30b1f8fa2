/*
 * Checks how path strings are split, given a missing extension and measured in characters. One
 * table of paths runs through the four splitting helpers, so each row shows how they treat the
 * same slashes and dots. The other two helpers are checked with direct calls.
 */
#include "platform/path_helpers.h"

#include <gtest/gtest.h>

namespace {

struct PathCase {
    const char* path;
    const char* fileName;
    const char* baseName;
    // Starts after the last dot of the whole path, directories included, while the base name ends
    // at the first dot of the file name. With no dot the whole path comes back.
    const char* extension;
    const char* directory;
};

class PathHelpers : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathHelpers, SplitThePathAtSlashesAndDots) {
    const auto& c = GetParam();
    EXPECT_EQ(GetFileNameOfPath(c.path), c.fileName) << c.path;
    EXPECT_EQ(GetBaseNameOfPath(c.path), c.baseName) << c.path;
    EXPECT_EQ(GetExtensionOfPath(c.path), c.extension) << c.path;
    EXPECT_EQ(GetDirectoryOfPath(c.path), c.directory) << c.path;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathHelpers,
    ::testing::Values(PathCase{"/dir/name.ext", "name.ext", "name", "ext", "/dir"},
                      PathCase{"/dir/a.b.c", "a.b.c", "a", "c", "/dir"},
                      PathCase{"/dir/.hidden", ".hidden", "", "hidden", "/dir"},
                      PathCase{"/dir/noext", "noext", "noext", "/dir/noext",
                               "/dir"},  // no dot anywhere
                      PathCase{"/my.dir/name", "name", "name", "dir/name", "/my.dir"},
                      PathCase{"/dir/name.", "name.", "name", "", "/dir"},  // ends in a dot
                      PathCase{"/dir/", "", "", "/dir/", "/dir"},           // ends in a slash
                      PathCase{"name.ext", "name.ext", "name", "ext", ""},  // no slash
                      PathCase{"/name", "name", "name", "/name", ""},  // the only slash comes first
                      PathCase{"", "", "", "", ""}));

// Only a dot in the file name counts as an extension here, so "my.dir/name" still gets ".CNN",
// unlike in GetExtensionOfPath.
TEST(WithDefaultExtension, AddedOnlyWithoutOne) {
    EXPECT_EQ(WithDefaultExtension("/tmp/new query", "CNN"), "/tmp/new query.CNN");
    EXPECT_EQ(WithDefaultExtension("/tmp/a.cnn", "CNN"), "/tmp/a.cnn");
    EXPECT_EQ(WithDefaultExtension("/tmp/my.dir/name", "CNN"), "/tmp/my.dir/name.CNN");
    EXPECT_EQ(WithDefaultExtension("/tmp/x.txt", "CNN"), "/tmp/x.txt");
}

TEST(GetStringLength, CountsCharactersNotBytes) {
    EXPECT_EQ(GetStringLength("/dir/name.ext"), 13u);
    EXPECT_EQ(GetStringLength(""), 0u);
    // Seven bytes, five characters. The literal is split because "\x9F" would otherwise take the
    // "e" as another hex digit.
    EXPECT_EQ(GetStringLength("Gr\xC3\xBC\xC3\x9F"
                              "e"),
              5u);  // "Grüße"
}

}  // namespace
