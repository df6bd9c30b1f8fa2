// The program directory read-only, and full (a small tmpfs filled to its last byte), for every
// file the program writes there or beside it: the INI file, list files, connection files,
// table definition files, SQL.TXT and SQL files. Each writer reports the failure, names the
// file (or its directory, when no file could be made there) and the system's reason where it
// gives a text, and leaves the old file whole, with no temporary file behind.
//
// Mounting needs root, which CI has; elsewhere the cases skip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "../query/recorders.h"
#include "authoring/create_table.h"
#include "files/connection_file.h"
#include "files/ini_profile.h"
#include "files/query_list.h"
#include "files/quick_dsn.h"
#include "files/settings.h"
#include "files/table_structure.h"
#include "platform/atomic_file.h"
#include "query/query_runner.h"
#include "session/brindlex_doc.h"
#include "support/directory_faults.h"
#include "support/test_support.h"

namespace {

using test_support::ReadFile;
using test_support::TempDir;

using test_support::DirectoryFault;

// A program directory of its own on a mount the case can make read-only or fill.
class ProgramDirectory {
  public:
    ProgramDirectory() {
        path_ = (holder_.path() / "program").string();
        std::filesystem::create_directory(path_);
        mounted_ = test_support::MountSmallTmpfs(path_, why_);
    }
    ~ProgramDirectory() {
        if (mounted_) test_support::Unmount(path_);
    }
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

    // Files in the directory other than those named.
    std::vector<std::string> Others(const std::vector<std::string>& known) const {
        std::vector<std::string> others;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            const std::string name = entry.path().filename().string();
            if (name != "filler" && std::find(known.begin(), known.end(), name) == known.end())
                others.push_back(name);
        }
        return others;
    }

  private:
    TempDir holder_;
    std::string path_;
    bool mounted_ = false;
    std::string why_;
};

// Twenty kilobytes of a new content, so that a half-written file would show.
std::string LongText(const std::string& line) {
    std::string text;
    while (text.size() < 20000) text += line;
    return text;
}

struct Writer {
    const char* name;
    const char* file;  // the file's name in the program directory
    // Writes a new, long content to `path` (the program directory is `dir`); true on
    // success, with `why` set to the writer's own text of a failure where it has one.
    std::function<bool(const std::string& path, const std::string& dir, std::string& why)> write;
};

const Writer kWriters[] = {
    {"IniFile", "TARVOLENT.INI",
     [](const std::string& path, const std::string&, std::string& why) {
         IniProfile ini(path);
         bool ok = Settings{}.Write(ini) &&
                   ini.WriteString("CONNECTION_LIST_MAP", "key", LongText("value "));
         why = ini.Error();
         return ok;
     }},
    {"ListFile", "history.LST",
     [](const std::string& path, const std::string&, std::string& why) {
         return WriteQueryListFile(path, {LongText("select 1 "), "select 2"}, &why);
     }},
    {"ConnectionFile", "sales.CNN",
     [](const std::string& path, const std::string&, std::string&) {
         return WriteConnectionFile(path, "DSN=Sales;UID=" + LongText("u") + ";PWD=secret");
     }},
    {"QuickDsnFile", "quick.CNN",
     [](const std::string& path, const std::string&, std::string&) {
         return WriteConnectionFileText(path, "DSN=" + LongText("q"));
     }},
    {"TableDefinitionFile", "orders.TBL",
     [](const std::string& path, const std::string&, std::string&) {
         TempDir elsewhere;
         auto connection = ado::Connection::Create();
         connection->Open("Provider=SQLite;Data Source=" + elsewhere.File("t.db") + ";", "", "");
         std::vector<authoring::ColumnDefinition> columns;
         for (int i = 0; i < 500; ++i)
             columns.push_back(
                 {"column_with_a_long_name_" + std::to_string(i), "varchar", "30", ""});
         connection->Execute(authoring::BuildCreateTableStatement("orders", columns), nullptr, -1);
         const bool ok = WriteTableStructureFile(*connection, "orders", path);
         connection->Close();
         return ok;
     }},
    {"ResultFile", "SQL.TXT",
     [](const std::string&, const std::string& dir, std::string& why) {
         TempDir elsewhere;
         CBrindlexDoc doc;
         if (doc.OpenSession("Provider=SQLite;Data Source=" + elsewhere.File("r.db") + ";", "",
                             "") != 1)
             return false;
         CQueryRunner runner(doc);
         runner.SetMaxDataLength(-1);
         CResultTarget target;
         target.device = OutputDevice::File;
         target.programDirectory = dir;
         query_test::RecordingErrorDisplay errors;
         const int rows = runner.RunQuery(
             "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
             "select i, 'a result line of some length' from n",
             target, &errors);
         if (!errors.shown.empty()) why = errors.shown[0].text;
         return rows > 0;
     }},
    {"SqlFile", "batch.SQL",
     [](const std::string& path, const std::string&, std::string& why) {
         return platform::WriteFileAtomically(path, LongText("insert into t values (1);\r\n"),
                                              &why);
     }},
};

struct FaultCase {
    Writer writer;
    DirectoryFault fault;
};

class ProgramDirectoryFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ProgramDirectoryFault, TheWriteFailsAndTheOldFileStaysWhole) {
    if (::geteuid() != 0) {
        if (test_support::Env("CI").empty()) GTEST_SKIP() << "mounting a tmpfs needs root";
        FAIL() << "CI runs as root, which these cases need";
    }
    ProgramDirectory dir;
    ASSERT_TRUE(dir.mounted()) << "cannot mount a tmpfs: " << dir.why();
    const Writer& writer = GetParam().writer;
    const std::string path = dir.File(writer.file);
    const std::string old = "the old content\r\nof " + std::string(writer.file) + "\r\n";
    { std::ofstream(path, std::ios::binary) << old; }

    test_support::ApplyFault(dir.path(), GetParam().fault);
    std::string why;
    EXPECT_FALSE(writer.write(path, dir.path(), why));

    EXPECT_EQ(ReadFile(path), old) << "the old file was changed";
    EXPECT_TRUE(dir.Others({writer.file}).empty())
        << "left behind: " << ::testing::PrintToString(dir.Others({writer.file}));
    if (!why.empty()) {
        test_support::ExpectNamesWhereAndWhy(why, path, dir.path(), GetParam().fault);
    }
}

std::vector<FaultCase> AllCases() {
    std::vector<FaultCase> cases;
    for (const Writer& writer : kWriters) {
        cases.push_back({writer, DirectoryFault::ReadOnly});
        cases.push_back({writer, DirectoryFault::Full});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Writers, ProgramDirectoryFault, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) {
                             return std::string(info.param.writer.name) +
                                    test_support::FaultName(info.param.fault);
                         });

}  // namespace
