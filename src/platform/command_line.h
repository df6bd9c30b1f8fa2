// The program's command line: the one file to open, the two options that answer and end at
// once, and the window toolkit's own options, which go on to the toolkit untouched.
//
// It is read before the toolkit starts, so that --help and --version work without a display.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace platform {

enum class CommandLineAction {
    Run,          // start the window, opening `file` when `hasFile`
    ShowHelp,     // print the usage to standard output, exit 0
    ShowVersion,  // print the version to standard output, exit 0
    Fail,         // print `fault` and the usage to standard error, exit 2
};

struct CommandLine {
    CommandLineAction action = CommandLineAction::Run;
    bool hasFile = false;  // Run: a file was named (an empty name is one too, and fails)
    std::string file;      // Run: the file named on the command line
    std::string fault;     // Fail: what is wrong with the command line, for the user
};

// Exit statuses besides 0: the program could not do what was asked (the toolkit could not
// start, for want of a display; the answer could not be written); the command line was not
// understood.
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// `arguments` are the command line after the program's name, in order. An argument that is not
// an option names the file (one at most); "--" ends the options, so that a file whose name
// begins with "-" can be named; "-" alone is a file name. The first of --help, --version or a
// fault decides.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The version and the usage, each ending with a line break.
std::string VersionText();
std::string UsageText();

// For the actions that end before the window: prints what the action prints and returns the
// exit status (kExitFailed when the answer could not be written). For Run it prints nothing
// and returns 0.
int AnswerCommandLine(const CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace platform
