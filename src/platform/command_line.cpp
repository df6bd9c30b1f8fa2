/*
 * Turns the program's arguments into one CommandLine value and answers the requests that need no
 * window. ParseCommandLine walks the arguments once from left to right and returns at the first
 * help, version or fault; otherwise the action stays Run, with one file at most. Toolkit options
 * are checked for their form and stepped over. AnswerCommandLine then prints to the streams it is
 * given. Help and Run can both return 0, so a caller must look at the action, not the status, to
 * decide whether to go on.
 */
#include "platform/command_line.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <string_view>

// The build sets the version from the project's; this one stands for a build without it.
#ifndef TARVOLENT_VERSION
#define TARVOLENT_VERSION "1.0"
#endif

namespace platform {

namespace {

// The options the window toolkit reads from the same command line (GTK's and GDK's), and
// whether each takes a value ("--display=:1" or "--display :1").
struct ToolkitOption {
    // Holds the leading dashes and is compared as a whole, so a shortened form such as "--disp" is
    // unknown.
    std::string_view name;
    bool takesValue;
};
constexpr std::array<ToolkitOption, 5> kToolkitOptions = {{
    {"--display", true},
    {"--class", true},
    {"--name", true},
    {"--gtk-module", true},
    {"--g-fatal-warnings", false},
}};

// The pointer refers into the constant table and stays valid for the whole run; null means the
// option is not known.
const ToolkitOption* FindToolkitOption(std::string_view name) {
    const auto it = std::find_if(kToolkitOptions.begin(), kToolkitOptions.end(),
                                 [name](const ToolkitOption& o) { return o.name == name; });
    return it == kToolkitOptions.end() ? nullptr : &*it;
}

// Starts from a fresh CommandLine, so a file named before the fault is not carried along.
CommandLine Fault(std::string text) {
    CommandLine line;
    line.action = CommandLineAction::Fail;
    line.fault = std::move(text);
    return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    auto takeFile = [&](const std::string& name) {
        if (line.hasFile) return false;
        line.file = name;
        line.hasFile = true;
        return true;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // The size test comes before arg[0], so an empty argument is never indexed; it counts as a
        // file name, as "-" does.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            if (!takeFile(arg)) return Fault("only one file can be opened, not also '" + arg + "'");
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            line.action = CommandLineAction::ShowHelp;
            return line;
        }
        if (arg == "-V" || arg == "--version") {
            line.action = CommandLineAction::ShowVersion;
            return line;
        }
        // In "--display=:1" the '=' is at index 9, so the name is "--display" and, being shorter
        // than the argument, shows that a value is attached. Without '=' substr takes everything.
        // "--display=" counts as an attached, empty value.
        const std::string_view name = std::string_view(arg).substr(0, arg.find('='));
        const ToolkitOption* option = FindToolkitOption(name);
        if (option == nullptr) return Fault("unknown option '" + arg + "'");
        const bool valueAttached = name.size() < arg.size();
        if (!option->takesValue && valueAttached) {
            return Fault("option '" + std::string(name) + "' takes no value");
        }
        if (option->takesValue && !valueAttached) {
            // The next argument is the value whatever it looks like: in "--display --help" the
            // second word is skipped and no help is shown.
            if (i + 1 == arguments.size()) {
                return Fault("option '" + std::string(name) + "' needs a value");
            }
            ++i;  // the value is the toolkit's
        }
    }
    return line;
}

std::string VersionText() {
    // The macro is joined to the literals beside it at compile time, so it has to be defined as a
    // quoted string.
    return "tarvolent " TARVOLENT_VERSION
           "\n"
           "Copyright (c) 2026 The Tarvolent developers\n"
           "License: MIT <https://opensource.org/licenses/MIT>\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string UsageText() {
    return "Usage: tarvolent [OPTION]... [FILE]\n"
           "A desktop front end for SQL data sources: SQLite files, PostgreSQL servers and\n"
           "ODBC data sources.\n"
           "\n"
           "FILE opens in the window as File > Open opens it: a connection file (.cnn)\n"
           "connects, a table definition file (.tbl) fills the SQL editor, and an SQL file\n"
           "(.sql) or a query list file is taken once a connection is open.\n"
           "\n"
           "  -h, --help       print this help and exit\n"
           "  -V, --version    print the version and exit\n"
           "  --               end of the options: the next argument is FILE, even when it\n"
           "                   begins with '-'\n"
           "\n"
           "The window toolkit's options --display=DISPLAY, --class=CLASS, --name=NAME,\n"
           "--gtk-module=MODULES and --g-fatal-warnings are passed on to it.\n"
           "\n"
           "The settings (TARVOLENT.INI) and the result file (SQL.TXT) are kept beside the\n"
           "program when its folder can be written, else in $XDG_DATA_HOME/tarvolent\n"
           "(by default ~/.local/share/tarvolent). See tarvolent(1) for more.\n";
}

int AnswerCommandLine(const CommandLine& line, std::ostream& out, std::ostream& err) {
    switch (line.action) {
        case CommandLineAction::Run:
            return 0;
        case CommandLineAction::ShowHelp:
        case CommandLineAction::ShowVersion:
            // An answer that could not be written (a full disk, a closed pipe) is no success.
            out << (line.action == CommandLineAction::ShowHelp ? UsageText() : VersionText())
                << std::flush;
            // Tested after the flush, since a buffered write may fail only then.
            return out ? 0 : kExitFailed;
        case CommandLineAction::Fail:
            err << "tarvolent: " << line.fault << "\n\n" << UsageText() << std::flush;
            return kExitUsage;
    }
    // Reached only if the action holds none of the listed values.
    return kExitUsage;
}

}  // namespace platform
