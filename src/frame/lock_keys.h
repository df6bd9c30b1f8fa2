// The states of the lock keys that the status bar's panes show.
#pragma once

struct LockKeyStates {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// Read from the toolkit's keymap, which keeps them from the display's own notices: no trip to
// the display, where the toolkit's key-state call asks it twice for each key, on every idle
// event of the window.
LockKeyStates CurrentLockKeys();
