// The command table of the main window as data: menu 128, accelerator table 128, toolbar 128
// and the string table, keyed by the system's numbers. The frame builds its menu bar,
// accelerators and toolbar from these, and takes every prompt and message from here.
#pragma once

#include <string>
#include <vector>

namespace resources {

// Command numbers.
enum Command : int {
    ID_NEW_CONNECTION = 32774,
    ID_SQL_EXECUTE = 32778,
    ID_DISCONNECT = 32780,
    ID_HELP_USING = 32783,
    ID_HELP_ON_SQL = 32784,
    ID_CLEAR_SQL = 32786,
    ID_SAVE_CONNECTION = 32787,
    ID_SAVE_LAST_QUERY = 32788,
    ID_SAVE_ALL_QUERIES = 32789,
    ID_SAVE_TABLE_STRUCTURE = 32790,
    ID_SAVE_ALL_TABLE_STRUCTURES = 32791,
    ID_SETTINGS = 32793,
    ID_REFRESH_TABLES = 32794,
    ID_COPY_RECORD = 32795,
    ID_QUICK_DSN = 32797,
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

// Control and bar identifiers.
enum Control : int {
    IDC_SQL_EDITOR = 1000,
    IDC_RESULT_LIST = 1002,
    IDC_INFO_BOX = 1004,
    IDC_HISTORY = 1006,
    IDC_INFO_LABEL = 1022,
    IDC_TABLE_TREE = 1024,
    IDC_TABLE_INFO = 1025,
    IDC_SAVE_HISTORY = 1026,
    IDC_THANKS = 1029,
    IDC_RESULT_TEXT = 1051,
    ID_STRUCTURE_BAR = 103,
    ID_REBAR = 59396,
    ID_HISTORY_BAR = 59397,
};

// Message and other string numbers.
enum StringId : int {
    IDS_NOT_CONNECTED = 32781,
    IDS_MALFORMED_QUERY = 32785,
    IDS_QUERY_COMPLETED = 32786,
    IDS_DISCONNECTED = 32787,
    IDS_CONNECT_FIRST = 32788,
    IDS_OPEN_FILE_ERROR = 32789,
    IDS_SAVE_FILE_ERROR = 32790,
    IDS_APP_TITLE = 57344,
    IDS_IDLE_MESSAGE = 57345,
    IDS_INDICATOR_CAPS = 59137,
    IDS_INDICATOR_NUM = 59138,
    IDS_INDICATOR_SCRL = 59139,
    IDR_MAINFRAME = 128,
};

// The toolkit's window and command ids are 15-bit numbers, while the resources' command and bar
// numbers lie at 0x8000 and above (32768..32799 for the program's own commands, 57344..59999
// for the standard ones); each maps to itself minus 0x8000 and back. Control numbers, below
// 0x8000, are used as they are.
constexpr int kWindowIdBase = 0x8000;
constexpr int ToWindowId(int number) {
    return number >= kWindowIdBase ? number - kWindowIdBase : number;
}
constexpr int CommandNumber(int windowId) {
    const bool mapped = (windowId >= 0 && windowId < 32) || (windowId >= 24576 && windowId < 27232);
    return mapped ? windowId + kWindowIdBase : windowId;
}

// One entry of the menu bar: a popup (with children), an item (a command), or a separator
// (command 0, no text).
struct MenuEntry {
    std::string text;
    int command = 0;
    std::vector<MenuEntry> children;
    bool IsPopup() const { return !children.empty(); }
    bool IsSeparator() const { return command == 0 && children.empty(); }
};

const std::vector<MenuEntry>& MainMenu();

// Keys of the accelerator table, free of any toolkit's key codes: letters are their upper-case
// character.
enum Key : int {
    kKeyBackspace = 0x100,
    kKeyDelete,
    kKeyInsert,
    kKeyF6,
    kKeyF1,
    kKeyF5,
};
enum Modifier : int { kCtrl = 1, kShift = 2, kAlt = 4 };

struct Accelerator {
    int modifiers;  // Modifier bits
    int key;        // 'A'..'Z' or a Key
    int command;
};

const std::vector<Accelerator>& MainAccelerators();

// The toolbar's entries left to right; 0 is a separator. Buttons take the toolbar pictures in
// this order.
const std::vector<int>& MainToolbar();

// The string of a command's prompt: the status text up to the first line break, the tooltip
// after it. Empty for commands without a prompt.
std::string CommandString(int command);
std::string StatusPrompt(int command);
std::string Tooltip(int command);

// A message or other text of the string table by number; empty when there is none.
std::string LoadString(int id);

}  // namespace resources
