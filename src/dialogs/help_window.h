// A window that opens the help book at a topic number; the main frame is one. A dialog whose
// caller gives it no help of its own finds this among its parents.
#pragma once

#include <functional>

class wxWindow;

class IHelpWindow {
  public:
    virtual ~IHelpWindow() = default;
    virtual void ShowHelpTopic(int topic) = 0;
};

// The help of the first of `parent` and its parents that opens the help book; empty when none
// does.
std::function<void(int)> HelpOfParent(wxWindow* parent);
