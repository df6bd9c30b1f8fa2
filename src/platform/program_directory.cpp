/*
 * Decides which folder holds the program's files and where its help book lies. ProgramDirectory
 * passes the executable's folder and the user's data folder to ChooseProgramDirectory, which takes
 * the first when it is writable and otherwise tries to create the second. The functions that
 * choose get their folders as parameters; the environment is read only in ProgramDirectory and
 * HomeDirectory.
 */
#include "platform/program_directory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/path_helpers.h"

namespace {

bool IsDirectory(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string HomeDirectory() {
    // An empty HOME is treated like a missing one, and the account entry is asked instead.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

}  // namespace

std::string ExecutableDirectory() {
    std::vector<char> buffer(4096);
    while (true) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return ".";
        // readlink cuts a long path without saying so and adds no zero byte. A result that fills
        // the buffer may be cut, so it is read again with twice the room.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            return GetDirectoryOfPath(std::string(buffer.data(), static_cast<std::size_t>(n)));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string UserDataDirectory(std::string_view xdgDataHome, std::string_view home) {
    std::string base;
    if (!xdgDataHome.empty() && xdgDataHome.front() == '/') {
        base = xdgDataHome;
    } else {
        base = home;
        if (!base.empty() && base.back() == '/') base.pop_back();
        base += "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // Emptied so that the result is "/tarvolent" and not "//tarvolent".
    if (base == "/") base.clear();
    return base + "/tarvolent";
}

bool IsWritableDirectory(const std::string& directory) {
    // Creating a file in a folder takes search permission as well as write permission.
    return IsDirectory(directory) && ::access(directory.c_str(), W_OK | X_OK) == 0;
}

bool EnsureDirectory(const std::string& directory) {
    if (directory.empty()) return false;
    if (IsDirectory(directory)) return true;
    // Each missing folder from the top down; one made meanwhile by another process counts.
    std::size_t at = directory.find('/', 1);
    while (true) {
        const std::string part = directory.substr(0, at);
        if (!part.empty() && !IsDirectory(part)) {
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
        if (at == std::string::npos) break;
        at = directory.find('/', at + 1);
    }
    // Checked once more, because EEXIST also comes back when something other than a folder has the
    // name.
    return IsDirectory(directory);
}

std::string ChooseProgramDirectory(const std::string& executableDirectory,
                                   const std::string& userDataDirectory) {
    if (IsWritableDirectory(executableDirectory)) return executableDirectory;
    EnsureDirectory(userDataDirectory);
    return userDataDirectory;
}

std::string ProgramDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    return ChooseProgramDirectory(ExecutableDirectory(),
                                  UserDataDirectory(xdg ? xdg : "", HomeDirectory()));
}

std::string HelpBookPath(const std::string& executableDirectory,
                         const std::string& installedDataDirectory) {
    const std::string beside = executableDirectory + "/VONK.HLP";
    // Without an installation directory the place beside the executable is the answer even if no
    // file lies there.
    if (IsFile(beside) || installedDataDirectory.empty()) return beside;
    const std::filesystem::path data =
        installedDataDirectory.front() == '/'
            ? std::filesystem::path(installedDataDirectory)
            : std::filesystem::path(executableDirectory) / installedDataDirectory;
    // Folds ".." by text alone: "/opt/x/bin" with "../share" gives "/opt/x/share/VONK.HLP".
    return (data / "VONK.HLP").lexically_normal().string();
}
