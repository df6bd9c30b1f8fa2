/*
 * Reads Caps, Num and Scroll Lock from GDK's keymap when its functions are present in the running
 * process, and otherwise through wxGetKeyState. The functions are looked up once, at the first
 * call, and the outcome is kept for the rest of the process.
 */
#include "frame/lock_keys.h"

#include <dlfcn.h>
#include <wx/utils.h>

namespace {

// GDK's keymap calls, which the window toolkit links; looked up by name, as the toolkit's
// headers of GDK are not part of the build.
struct KeymapCalls {
    // GDK's objects pass through as void* and its gboolean as int, so these signatures must agree
    // with GDK's.
    void* (*displayDefault)() = nullptr;
    void* (*keymapForDisplay)(void*) = nullptr;
    int (*capsLock)(void*) = nullptr;
    int (*numLock)(void*) = nullptr;
    int (*scrollLock)(void*) = nullptr;

    bool Complete() const {
        return displayDefault && keymapForDisplay && capsLock && numLock && scrollLock;
    }
};

template <class Call>
void Find(Call& call, const char* name) {
    // dlsym gives null for a name it does not find, which Complete() then reports.
    call = reinterpret_cast<Call>(::dlsym(RTLD_DEFAULT, name));
}

const KeymapCalls& Calls() {
    static const KeymapCalls calls = [] {
        KeymapCalls c;
        Find(c.displayDefault, "gdk_display_get_default");
        Find(c.keymapForDisplay, "gdk_keymap_get_for_display");
        Find(c.capsLock, "gdk_keymap_get_caps_lock_state");
        Find(c.numLock, "gdk_keymap_get_num_lock_state");
        Find(c.scrollLock, "gdk_keymap_get_scroll_lock_state");
        return c;
    }();
    return calls;
}

}  // namespace

LockKeyStates CurrentLockKeys() {
    const KeymapCalls& calls = Calls();
    if (calls.Complete()) {
        // Without a default display or keymap the toolkit's query below answers instead.
        if (void* display = calls.displayDefault()) {
            if (void* keymap = calls.keymapForDisplay(display)) {
                return {calls.capsLock(keymap) != 0, calls.numLock(keymap) != 0,
                        calls.scrollLock(keymap) != 0};
            }
        }
    }
    return {wxGetKeyState(WXK_CAPITAL), wxGetKeyState(WXK_NUMLOCK), wxGetKeyState(WXK_SCROLL)};
}
