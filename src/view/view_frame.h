// The frame as the form view sees it: the window the view fills, the settings of the frame that
// decide how a result is shown, and the watcher of the work on the worker thread. The main frame
// is one; the view knows nothing more of it.
#pragma once

#include <wx/frame.h>

class IWorkWatcher;

class CViewFrame : public wxFrame {
  public:
    // The frame's settings members of the same names.
    virtual int OutputDeviceSetting() const = 0;
    virtual int AutoShowTextSetting() const = 0;
    virtual int DisplayErrorsSetting() const = 0;
    virtual int FontTypeSetting() const = 0;
    // Watches the statements the view runs on the worker thread.
    virtual IWorkWatcher& RunWatcher() const = 0;
};
