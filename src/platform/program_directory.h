// Where the program lives and where it keeps its files.
//
// A copy in the user's own folder (the build, a copy unpacked somewhere) keeps TARVOLENT.INI,
// SQL.TXT and its other files beside the executable. An installed copy cannot write there, so it
// keeps them in the user's data directory for the program instead, and finds its help book in
// the data directory of the installation.
#pragma once

#include <string>
#include <string_view>

// The directory of the running executable, without a final "/".
std::string ExecutableDirectory();

// The user's data directory for the program: `xdgDataHome` + "/tarvolent", or
// `home` + "/.local/share/tarvolent" when XDG_DATA_HOME is unset, empty or not an absolute path
// (such a value is ignored, as the desktop's base directory rules say).
std::string UserDataDirectory(std::string_view xdgDataHome, std::string_view home);

// True when the current user may create files in `directory`.
bool IsWritableDirectory(const std::string& directory);

// Creates `directory` and the folders above it that are missing; new ones are private to the
// user (mode 0700). True when it exists as a directory afterwards.
bool EnsureDirectory(const std::string& directory);

// The program directory: the executable's directory when the user may write it, else the
// user's data directory, which is created on first use. When that cannot be created, it is
// still the answer: writing a file there then fails with the path and the system's reason.
std::string ChooseProgramDirectory(const std::string& executableDirectory,
                                   const std::string& userDataDirectory);

// The program directory of this run, from the executable's place and the environment
// (XDG_DATA_HOME, HOME, else the home directory of the user's account).
std::string ProgramDirectory();

// The help book VONK.HLP: beside the executable when it lies there (a build or a copy), else in
// the installation's data directory, `installedDataDirectory` relative to the executable's
// directory (an absolute one stands as it is).
std::string HelpBookPath(const std::string& executableDirectory,
                         const std::string& installedDataDirectory);
