// The PostgreSQL client library loaded on first use: the table holds libpq's own functions,
// and a library that is missing or is not libpq gives no table and says why.
#include "ado/libpq_library.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

TEST(LibpqLibrary, TheLoadedTableIsLibpqItself) {
    std::string why;
    const auto functions = ado::libpq::Open(ado::libpq::kLibraryName, why);
    ASSERT_TRUE(functions) << why;
    char* error = nullptr;
    PQconninfoOption* options =
        functions->PQconninfoParse("host=db.example password=s3cret", &error);
    ASSERT_NE(options, nullptr) << (error != nullptr ? error : "");
    std::string host;
    std::string passwordMark;
    for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
        if (std::string_view(o->keyword) == "host" && o->val != nullptr) host = o->val;
        if (std::string_view(o->keyword) == "password") passwordMark = o->dispchar;
    }
    functions->PQconninfoFree(options);
    EXPECT_EQ(host, "db.example");
    EXPECT_EQ(passwordMark, "*");
    // The one the program keeps is the same library, found once.
    const ado::libpq::Functions* kept = ado::libpq::TryLoad();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept, ado::libpq::TryLoad());
    EXPECT_EQ(kept->PQconninfoParse, functions->PQconninfoParse);
    EXPECT_EQ(&ado::libpq::Load(), kept);
}

TEST(LibpqLibrary, AMissingOrForeignLibraryGivesNoTableAndTheReason) {
    const struct {
        const char* library;
        const char* reason;
    } cases[] = {
        {"libtarvolent-no-such-library.so.5", "libtarvolent-no-such-library.so.5"},
        // A library that loads but is not libpq: the first function it lacks is named.
        {"libsqlite3.so.0", "libsqlite3.so.0 lacks PQcancel"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(ado::libpq::Open(c.library, why)) << c.library;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

}  // namespace
