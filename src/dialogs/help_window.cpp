/*
 * Finds a help window up the parent chain; the returned function keeps a bare pointer, so that
 * window must outlive it.
 */
#include "dialogs/help_window.h"

#include <wx/window.h>

std::function<void(int)> HelpOfParent(wxWindow* parent) {
    for (wxWindow* w = parent; w != nullptr; w = w->GetParent()) {
        if (auto* help = dynamic_cast<IHelpWindow*>(w)) {
            return [help](int topic) { help->ShowHelpTopic(topic); };
        }
    }
    return {};
}
