// Hostile files fed to every reader of the program: a folder, a FIFO, /dev/zero, a file over the
// reader's cap, a zero byte in a line, bad UTF-8, a missing file. Each reader returns at once
// with what the user is told, the program goes on, and nothing is written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "authoring/sql_file_runner.h"
#include "core/authoring/sql_file_cases.h"
#include "files/connection_file.h"
#include "files/ini_profile.h"
#include "files/query_list.h"
#include "files/table_structure.h"
#include "platform/input_file.h"
#include "session/brindlex_doc.h"
#include "support/test_support.h"

namespace {

using platform::CapText;
using platform::CouldNotReadText;

// What a reader made of a file: what the user is told (empty when the file was read) and what
// was read.
struct Outcome {
    std::string told;
    std::string content;
};

struct Reader {
    const char* name;
    std::uint64_t cap;
    std::function<Outcome(const std::string& path)> read;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "|";
    return out;
}

// An SQLite session for the SQL file runner.
CBrindlexDoc& Session() {
    static test_support::TempDir dir;
    static CBrindlexDoc doc;
    if (doc.m_bConnected != 1)
        doc.OpenSession("Provider=SQLite;Data Source=" + dir.File("run.db") + ";", "", "");
    return doc;
}

const std::vector<Reader>& Readers() {
    static const std::vector<Reader> readers = {
        {"settings file", platform::kSmallFileCap,
         [](const std::string& path) {
             IniProfile ini(path);
             Outcome out;
             out.content = ini.GetString("S", "K", "(default)");
             out.told = ini.ReadError();
             // A file that cannot be read is never replaced by one that holds only the key.
             if (!out.told.empty()) {
                 EXPECT_FALSE(ini.WriteString("S", "K", "new")) << path;
                 EXPECT_EQ(ini.Error(), out.told);
             }
             return out;
         }},
        {"connection file", platform::kSmallFileCap,
         [](const std::string& path) {
             Outcome out;
             if (!ReadConnectionFile(path, out.content, &out.told)) out.content = "(none)";
             return out;
         }},
        {"table definition file", platform::kTableDefinitionCap,
         [](const std::string& path) {
             Outcome out;
             if (!ReadTableDefinitionFile(path, out.content, &out.told)) out.content = "(none)";
             return out;
         }},
        {"query list file", platform::kListFileCap,
         [](const std::string& path) {
             Outcome out;
             std::vector<std::string> entries;
             if (ReadQueryListFile(path, entries, &out.told)) {
                 out.content = QueryListText(entries);
             } else {
                 out.content = "(none)";
             }
             return out;
         }},
        {"SQL file", platform::SqlFileCap(),
         [](const std::string& path) {
             authoring_test::RecordingSqlFileTarget target(Session());
             authoring::RunSqlFileStatements(path, true, target);
             Outcome out;
             for (const std::string& event : target.events) {
                 if (event.starts_with("could not read")) out.told = event;
             }
             out.content = Joined(target.statements);
             return out;
         }},
    };
    return readers;
}

class HostileFiles : public ::testing::TestWithParam<Reader> {
  protected:
    // Runs the reader on `path` and checks that nothing was written beside it.
    Outcome Read(const std::string& path) {
        const auto before = Listing();
        Outcome out = GetParam().read(path);
        EXPECT_EQ(Listing(), before) << GetParam().name << " wrote beside " << path;
        return out;
    }
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir.File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    test_support::TempDir dir;
};

TEST_P(HostileFiles, AFolderAFifoAndADeviceAreRefusedAtOnce) {
    const std::string folder = dir.File("folder.x");
    std::filesystem::create_directory(folder);
    const std::string fifo = dir.File("fifo.x");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {folder, "it is a folder, not a file"},
        // No writer ever opens the FIFO: a reader that waited for one would hang here.
        {fifo, "it is not a regular file"},
        {"/dev/zero", "it is not a regular file"},
        {"/dev/null", "it is not a regular file"},
    };
    for (const auto& c : cases) {
        const Outcome out = Read(c.path);
        EXPECT_EQ(out.told, CouldNotReadText(c.path, c.reason)) << GetParam().name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_P(HostileFiles, AFileOverTheCapIsRefusedWithoutBeingRead) {
    // Sparse: the size is there, the disk space is not.
    const std::string big = dir.File("big.x");
    {
        const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(GetParam().cap + 1)), 0);
        ::close(fd);
    }
    const Outcome out = Read(big);
    EXPECT_EQ(out.told, CouldNotReadText(big, "it is larger than " + CapText(GetParam().cap)))
        << GetParam().name;
    EXPECT_EQ(std::filesystem::file_size(big), GetParam().cap + 1);
}

TEST_P(HostileFiles, AMissingFile) {
    const std::string missing = dir.File("missing.x");
    const Outcome out = Read(missing);
    if (std::string_view(GetParam().name) == "settings file") {
        // No settings file is the first start: the defaults, and no word about it.
        EXPECT_EQ(out.told, "");
        EXPECT_EQ(out.content, "(default)");
    } else {
        EXPECT_EQ(out.told, CouldNotReadText(missing, "No such file or directory"));
    }
}

TEST_P(HostileFiles, AZeroByteAndBadUtf8) {
    const std::string name = GetParam().name;
    // A zero byte in the second line.
    static constexpr char kZero[] = "[S]\r\nK=a\0b;\r\nL=1";
    const std::string zeroBytes(kZero, sizeof kZero - 1);
    const std::string zero = Write("zero.x", zeroBytes);
    const Outcome withZero = Read(zero);
    if (name == "connection file" || name == "table definition file") {
        // The text after it would be lost on its way: another file or source would open.
        EXPECT_EQ(withZero.told, CouldNotReadText(zero, "line 2 holds a zero byte"));
        EXPECT_EQ(withZero.content, "(none)");
    } else if (name == "settings file") {
        EXPECT_EQ(withZero.told, "");
        EXPECT_EQ(withZero.content, std::string("a\0b;", 4));
    } else if (name == "query list file") {
        EXPECT_EQ(withZero.told, "");
        EXPECT_EQ(withZero.content, zeroBytes);
    } else {
        EXPECT_EQ(withZero.told, "") << "the SQL file is read; its statements say what they say";
    }

    // Bytes that are no UTF-8 are read as they are: a path in another encoding stays the
    // path written.
    const std::string bytes = "[S]\r\nK=\xff\xfe/\xc3(\x80";
    const std::string bad = Write("bad.x", bytes);
    const Outcome withBad = Read(bad);
    EXPECT_EQ(withBad.told, "") << name;
    if (name == "settings file") {
        EXPECT_EQ(withBad.content, "\xff\xfe/\xc3(\x80");
    } else if (name != "SQL file") {
        EXPECT_EQ(withBad.content, bytes) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryReader, HostileFiles, ::testing::ValuesIn(Readers()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// The file as it was when it was opened is what is read, whatever happens to its name after.
TEST(InputFile, AFileThatVanishesOrChangesAfterTheOpen) {
    test_support::TempDir dir;
    const std::string path = dir.File("a.cnn");
    std::ofstream(path, std::ios::binary) << "DSN=Sales";

    platform::InputFile gone;
    ASSERT_TRUE(gone.Open(path, platform::kSmallFileCap));
    std::filesystem::remove(path);
    std::string text;
    EXPECT_TRUE(gone.ReadAll(text)) << gone.Error();
    EXPECT_EQ(text, "DSN=Sales");

    // Cut short after the open: what is there is read, nothing more is waited for.
    std::ofstream(path, std::ios::binary) << "DSN=Sales";
    platform::InputFile cut;
    ASSERT_TRUE(cut.Open(path, platform::kSmallFileCap));
    std::filesystem::resize_file(path, 3);
    text.clear();
    EXPECT_TRUE(cut.ReadAll(text));
    EXPECT_EQ(text, "DSN");

    // Grown past the cap after the open: refused, not read on.
    platform::InputFile grown;
    ASSERT_TRUE(grown.Open(path, 8));
    std::ofstream(path, std::ios::binary | std::ios::app) << "0123456789";
    text.clear();
    EXPECT_FALSE(grown.ReadAll(text));
    EXPECT_EQ(grown.Error(), CouldNotReadText(path, "it grew larger than 8 bytes"));

    // The stream of the SQL file reader: the same, through fread.
    std::ofstream(path, std::ios::binary) << "select 1;";
    std::FILE* stream = platform::OpenRegularFileStream(path, 1000);
    ASSERT_NE(stream, nullptr);
    std::filesystem::remove(path);
    char buffer[32];
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, stream), 9u);
    EXPECT_EQ(std::string(buffer, 9), "select 1;");
    std::fclose(stream);
}

TEST(InputFile, TheCapsAsTheUserReadsThem) {
    EXPECT_EQ(CapText(platform::kSmallFileCap), "1 MiB");
    EXPECT_EQ(CapText(platform::kListFileCap), "64 MiB");
    EXPECT_EQ(CapText(std::uint64_t{4} << 30), "4 GiB");
    EXPECT_EQ(CapText(1500), "1500 bytes");
    EXPECT_GT(platform::SqlFileCap(), platform::kListFileCap);
    EXPECT_LE(platform::SqlFileCap(), std::uint64_t{4} << 30);
}

}  // namespace
