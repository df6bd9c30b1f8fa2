// Without a PostgreSQL client library that loads, the program goes on: a PostgreSQL connect
// fails as a missing provider does, naming the library and the loader's reason, and a libpq
// text that may hold a password is given up instead of shown. The library the loader finds
// cannot be changed in a running process, so the test runs itself again in a process whose
// loader finds a file of the library's name first (LD_LIBRARY_PATH) that is no libpq. This
// binary does not link libpq itself; it would fail to start then.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "ado/connection_secrets.h"
#include "ado/libpq_library.h"
#include "core/session/scripted_prompts.h"
#include "support/test_support.h"

namespace {

// Set in the process run again: the loader's reason it is to find in the error.
constexpr char kReasonVariable[] = "TARVOLENT_TEST_LIBPQ_REASON";

constexpr char kPassword[] = "s3cret-Pw";
constexpr char kDataSource[] = "host=127.0.0.1 port=1 dbname=x connect_timeout=5";

// What a connect and the secrets of libpq texts come to when the library is no libpq.
void CheckWithoutLibpq(const std::string& reason) {
    const std::string library = ado::libpq::kLibraryName;
    // Each connect fails the same way: the first failure leaves nothing half loaded.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        try {
            auto connection = ado::Connection::Create();
            connection->Open(std::string("Provider=PostgreSQL;Data Source=") + kDataSource + ";",
                             "alice", kPassword);
            ADD_FAILURE() << "connected";
        } catch (const ado::DataAccessError& e) {
            EXPECT_EQ(e.Code(), ado::kErrProviderNotFound);
            EXPECT_NE(e.Description().find(library), std::string::npos) << e.Description();
            EXPECT_NE(e.Description().find(reason), std::string::npos) << e.Description();
        }
    }
    // The same through the connect the window makes: "Error connecting", then the reason.
    CBrindlexDoc doc;
    connect_test::ScriptedPrompts prompts(&doc);
    doc.SetPrompts(&prompts);
    connect_test::RecordingFrame frame;
    ConnectWorkflow workflow(doc, frame, prompts, [] { return connect_test::FixedTime(); });
    prompts.connectAnswers = {
        connect_test::ProviderChoice("PostgreSQL", kDataSource, "alice", kPassword)};
    workflow.OnNewConnection();
    EXPECT_EQ(doc.m_bConnected, 0);
    ASSERT_GE(frame.events.size(), 2u);
    EXPECT_EQ(frame.events[frame.events.size() - 2], "status:Error connecting");
    const std::string& info = frame.events.back();
    EXPECT_TRUE(info.starts_with("info:")) << info;
    EXPECT_NE(info.find(library), std::string::npos) << info;
    EXPECT_NE(info.find(reason), std::string::npos) << info;
    for (const std::string& event : frame.events) {
        EXPECT_EQ(event.find(kPassword), std::string::npos) << event;
    }

    // Nothing parses a libpq text now: one that may hold a password is given up whole, in
    // every form a connection text holds one; one that cannot is kept as it was.
    EXPECT_EQ(ado::LibpqTextWithoutSecrets(std::string("host=db password=") + kPassword),
              std::nullopt);
    const struct {
        std::string text;
        std::vector<std::string> kept;
    } secretCases[] = {
        {std::string("Provider=PostgreSQL;Data Source=host=db password=") + kPassword + ";",
         {"Provider=PostgreSQL"}},
        {std::string("Provider=PostgreSQL;Data Source={host=db password='") + kPassword +
             " x'};User ID=alice;",
         {"Provider=PostgreSQL", "User ID=alice"}},
        {std::string("Provider=PostgreSQL;Data Source=postgresql://alice:") + kPassword + "@db/x;",
         {"Provider=PostgreSQL"}},
        {std::string("Driver={PostgreSQL Unicode};Servername=db;pqopt={sslpassword=") + kPassword +
             "}",
         {"Driver={PostgreSQL Unicode}", "Servername=db"}},
    };
    for (const auto& c : secretCases) {
        const std::string stripped = ado::StripPasswordPair(c.text);
        EXPECT_EQ(stripped.find(kPassword), std::string::npos) << c.text << " -> " << stripped;
        for (const std::string& piece : c.kept) {
            EXPECT_NE(stripped.find(piece), std::string::npos) << c.text << " -> " << stripped;
        }
        EXPECT_TRUE(ado::HoldsSecret(c.text)) << c.text;
    }
    for (const std::string& text :
         {std::string("Provider=PostgreSQL;Data Source=host=db dbname=x;"),
          std::string("Provider=PostgreSQL;Data Source=sales;")}) {
        EXPECT_EQ(ado::StripPasswordPair(text), text);
    }
}

// The file of the library's name the loader finds first, and the reason it then gives.
struct StandIn {
    const char* what;
    std::string reason;
    std::function<void(const std::filesystem::path&)> make;
};

// The real path of a library this process has loaded, by the start of its file name.
std::filesystem::path LoadedLibrary(const std::string& stem) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const auto slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::filesystem::path path(line.substr(slash));
        if (path.filename().string().starts_with(stem)) return path;
    }
    return {};
}

TEST(WithoutLibpq, APostgreSqlConnectFailsNamingTheLibraryAndTheReasonAndNoSecretShows) {
    if (const char* reason = std::getenv(kReasonVariable)) {
        CheckWithoutLibpq(reason);
        return;
    }
    const std::filesystem::path sqlite = LoadedLibrary("libsqlite3.so");
    ASSERT_FALSE(sqlite.empty());
    const StandIn standIns[] = {
        {"a damaged file", "invalid ELF header",
         [](const std::filesystem::path& file) {
             std::ofstream(file) << std::string(200, 'x') << "\n";
         }},
        {"another library", std::string(ado::libpq::kLibraryName) + " lacks PQcancel",
         [&sqlite](const std::filesystem::path& file) {
             std::filesystem::copy_file(sqlite, file);
         }},
    };
    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + self->test_suite_name() + "." + self->name();
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    for (const StandIn& standIn : standIns) {
        SCOPED_TRACE(standIn.what);
        test_support::TempDir dir;
        standIn.make(dir.path() / ado::libpq::kLibraryName);
        // Before any directory the loader was told of already (an empty entry would be the
        // working directory).
        std::string path = dir.path().string();
        if (const std::string more = test_support::Env("LD_LIBRARY_PATH"); !more.empty())
            path += ":" + more;
        std::string out;
        const int status = test_support::RunProgram(
            {"env", "LD_LIBRARY_PATH=" + path, std::string(kReasonVariable) + "=" + standIn.reason,
             program, filter},
            out);
        // -1: the process ended by a signal.
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << out;
    }
}

}  // namespace
