// The desktop shell's "open": hands a file to the user's program for its kind.
#pragma once

#include <string>

class IShell {
  public:
    virtual ~IShell() = default;
    // Opens `path` as the desktop opens it on a double click, with `workingDirectory` as the
    // program's working directory and its window maximized where the desktop allows. Whether
    // the desktop managed it is not reported: callers go on either way.
    virtual void OpenFile(const std::string& path, const std::string& workingDirectory) = 0;
};
