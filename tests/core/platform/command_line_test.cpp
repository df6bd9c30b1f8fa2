// The command line: the file to open, the answers that end at once, the toolkit's options passed
// by, and the faults with the exit status 2.
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using platform::CommandLine;
using platform::CommandLineAction;
using platform::ParseCommandLine;

TEST(CommandLine, AFileArgumentIsTheFileToOpen) {
    struct Case {
        std::vector<std::string> args;
        bool hasFile;
        std::string file;
    };
    const Case cases[] = {
        {{}, false, ""},
        {{"/home/ann/sales.cnn"}, true, "/home/ann/sales.cnn"},
        {{"relative name.sql"}, true, "relative name.sql"},
        // "-" alone is a name, as in every program; an empty argument names a file too, which
        // then fails to open in the window.
        {{"-"}, true, "-"},
        {{""}, true, ""},
        // After "--" a name may begin with a dash, and may even read like an option.
        {{"--", "-odd.cnn"}, true, "-odd.cnn"},
        {{"--", "--help"}, true, "--help"},
        {{"--", "--"}, true, "--"},
        {{"--"}, false, ""},
        // The toolkit's options, with their values, are not files.
        {{"--display=:1", "a.cnn"}, true, "a.cnn"},
        {{"--display", ":1", "a.cnn"}, true, "a.cnn"},
        {{"a.cnn", "--name", "x", "--class=Y", "--gtk-module", "m", "--g-fatal-warnings"},
         true,
         "a.cnn"},
        {{"--display", "a.cnn"}, false, ""},  // "a.cnn" is the display's name here
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        std::string shown;
        for (const auto& a : c.args) shown += "[" + a + "]";
        EXPECT_EQ(line.action, CommandLineAction::Run) << shown << " " << line.fault;
        EXPECT_EQ(line.hasFile, c.hasFile) << shown;
        EXPECT_EQ(line.file, c.file) << shown;
    }
}

TEST(CommandLine, HelpAndVersionAnswerAndTheFirstOfThemOrAFaultDecides) {
    struct Case {
        std::vector<std::string> args;
        CommandLineAction action;
    };
    const Case cases[] = {
        {{"--help"}, CommandLineAction::ShowHelp},
        {{"-h"}, CommandLineAction::ShowHelp},
        {{"--version"}, CommandLineAction::ShowVersion},
        {{"-V"}, CommandLineAction::ShowVersion},
        {{"a.cnn", "--help"}, CommandLineAction::ShowHelp},
        {{"--version", "--help"}, CommandLineAction::ShowVersion},
        {{"--help", "--bogus"}, CommandLineAction::ShowHelp},
        {{"--bogus", "--help"}, CommandLineAction::Fail},
        {{"--display=:1", "--version"}, CommandLineAction::ShowVersion},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseCommandLine(c.args).action, c.action) << c.args[0] << " " << c.args.size();
    }
}

TEST(CommandLine, FaultsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        std::string fault;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--help=yes"}, "unknown option '--help=yes'"},
        {{"--versions"}, "unknown option '--versions'"},
        {{"a.cnn", "b.cnn"}, "only one file can be opened, not also 'b.cnn'"},
        {{"--", "a.cnn", "b.cnn"}, "only one file can be opened, not also 'b.cnn'"},
        {{"--display"}, "option '--display' needs a value"},
        {{"a.cnn", "--gtk-module"}, "option '--gtk-module' needs a value"},
        {{"--g-fatal-warnings=1"}, "option '--g-fatal-warnings' takes no value"},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.action, CommandLineAction::Fail) << c.fault;
        EXPECT_EQ(line.fault, c.fault);
    }
}

TEST(CommandLine, AnswersGoToTheirStreamWithTheirStatus) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string outStart;
        std::string errStart;
    };
    const std::string usage = "Usage: tarvolent [OPTION]... [FILE]\n";
    const Case cases[] = {
        {{"--help"}, 0, usage, ""},
        {{"--version"}, 0, "tarvolent " TARVOLENT_TEST_VERSION "\n", ""},
        {{"--bogus"}, platform::kExitUsage, "", "tarvolent: unknown option '--bogus'\n\n" + usage},
        {{"a.cnn"}, 0, "", ""},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(platform::AnswerCommandLine(ParseCommandLine(c.args), out, err), c.status)
            << c.args[0];
        EXPECT_EQ(out.str().substr(0, c.outStart.size()), c.outStart) << c.args[0];
        EXPECT_EQ(err.str().substr(0, c.errStart.size()), c.errStart) << c.args[0];
        EXPECT_EQ(out.str().empty(), c.outStart.empty()) << c.args[0];
        EXPECT_EQ(err.str().empty(), c.errStart.empty()) << c.args[0];
    }
    // The whole usage follows a fault, and the license is in the version.
    std::ostringstream out, err;
    platform::AnswerCommandLine(ParseCommandLine({"-x"}), out, err);
    EXPECT_NE(err.str().find(platform::UsageText()), std::string::npos);
    EXPECT_NE(platform::VersionText().find("License: MIT"), std::string::npos);
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenIsNoSuccess) {
    std::ofstream full("/dev/full");
    ASSERT_TRUE(full.is_open());
    std::ostringstream err;
    EXPECT_EQ(platform::AnswerCommandLine(ParseCommandLine({"--help"}), full, err),
              platform::kExitFailed);
}

// Every line of the usage fits a terminal of 80 columns.
TEST(CommandLine, TheUsageFitsEightyColumns) {
    std::istringstream usage(platform::UsageText());
    std::string line;
    while (std::getline(usage, line)) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
