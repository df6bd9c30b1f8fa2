// The desktop services the core asks for: the shell's "open" and the message box of a failing
// statement.
#pragma once

#include "platform/shell.h"
#include "query/query_runner.h"

class CDesktopShell final : public IShell {
  public:
    void OpenFile(const std::string& path, const std::string& workingDirectory) override;
};

// The information message box with an OK button, owned by no window.
class CMessageBoxErrorDisplay final : public IErrorDisplay {
  public:
    void ShowError(const std::string& text, const std::string& caption) override;
};
