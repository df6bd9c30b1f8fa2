/*
 * Supplies the main window's menu, accelerators, toolbar and numbered texts as tables that are
 * built on first use and then kept. Menu, keys and buttons are tied together only by command
 * number, and the same number leads to the prompt, which StatusPrompt and Tooltip split between
 * them. Prompts and the string table need separate maps because their numbers overlap: 32786 is
 * both ID_CLEAR_SQL and IDS_QUERY_COMPLETED.
 */
#include "resources/command_table.h"

#include <map>

#include "text/strings.h"

namespace resources {

const std::vector<MenuEntry>& MainMenu() {
    // An entry with command 0 and no children counts as a separator whatever its text, so a popup
    // must keep at least one child.
    static const std::vector<MenuEntry> menu = {
        {text::menu::kFile,
         0,
         {
             {text::menu::kNew, ID_FILE_NEW, {}},
             {text::menu::kOpen, ID_FILE_OPEN, {}},
             {text::menu::kQuickDSN, ID_QUICK_DSN, {}},
             {text::common::kSave,
              0,
              {
                  {text::menu::kConnection, ID_SAVE_CONNECTION, {}},
                  {text::common::kLastExecutedQuery, ID_SAVE_LAST_QUERY, {}},
                  {text::menu::kAllExecutedQueries, ID_SAVE_ALL_QUERIES, {}},
                  {"", 0, {}},
                  {text::menu::kCurrentTableStructure, ID_SAVE_TABLE_STRUCTURE, {}},
                  {text::menu::kAllTableStructures, ID_SAVE_ALL_TABLE_STRUCTURES, {}},
              }},
             {"", 0, {}},
             {"", 0, {}},
             {text::menu::kDisconnect, ID_DISCONNECT, {}},
             {"", 0, {}},
             {text::menu::kExit, ID_APP_EXIT, {}},
         }},
        {text::common::kEdit,
         0,
         {
             {text::menu::kUndo, ID_EDIT_UNDO, {}},
             {"", 0, {}},
             {text::menu::kCut, ID_EDIT_CUT, {}},
             {text::menu::kCopy, ID_EDIT_COPY, {}},
             {text::menu::kCopyRecord, ID_COPY_RECORD, {}},
             {text::menu::kPaste, ID_EDIT_PASTE, {}},
         }},
        {text::menu::kSQL,
         0,
         {
             {text::menu::kExecuteSQL, ID_SQL_EXECUTE, {}},
             {text::menu::kClear, ID_CLEAR_SQL, {}},
         }},
        {text::menu::kView,
         0,
         {
             {text::menu::kToolbar, ID_VIEW_TOOLBAR, {}},
             {text::menu::kStatusBar, ID_VIEW_STATUS_BAR, {}},
             {"", 0, {}},
             {text::menu::kRefreshTables, ID_REFRESH_TABLES, {}},
             {"", 0, {}},
             {text::menu::kSettings, ID_SETTINGS, {}},
         }},
        {text::common::kHelp,
         0,
         {
             {text::menu::kHelpUsingBrindlex, ID_HELP_USING, {}},
             {text::menu::kHelpOnSQL, ID_HELP_ON_SQL, {}},
             {"", 0, {}},
             {text::menu::kAboutBrindlex, ID_APP_ABOUT, {}},
         }},
    };
    return menu;
}

// Several keys can share a command, as Ctrl+X and Shift+Delete do for cut, so a search by command
// may find more than one entry. The named keys start at 0x100, above the letters, so the two kinds
// cannot clash.
const std::vector<Accelerator>& MainAccelerators() {
    // After the table's keys, F1: the desktop's help key opens the help's contents, as
    // "&Help using Brindlex" does; F5, the run key of every workbench, executes as Ctrl+E
    // does; Ctrl+Return runs the selection or the statement under the caret.
    static const std::vector<Accelerator> table = {
        {kCtrl, 'C', ID_EDIT_COPY},          {kCtrl, 'E', ID_SQL_EXECUTE},
        {kCtrl, 'H', ID_COPY_RECORD},        {kCtrl, 'N', ID_FILE_NEW},
        {kCtrl, 'O', ID_FILE_OPEN},          {kCtrl, 'P', ID_FILE_PRINT},
        {kCtrl, 'Q', ID_CLEAR_SQL},          {kCtrl, 'S', ID_FILE_SAVE},
        {kCtrl, 'V', ID_EDIT_PASTE},         {kAlt, kKeyBackspace, ID_EDIT_UNDO},
        {kShift, kKeyDelete, ID_EDIT_CUT},   {0, kKeyF6, ID_NEXT_PANE},
        {kShift, kKeyF6, ID_PREV_PANE},      {kCtrl, kKeyInsert, ID_EDIT_COPY},
        {kShift, kKeyInsert, ID_EDIT_PASTE}, {kCtrl, 'X', ID_EDIT_CUT},
        {kCtrl, 'Z', ID_EDIT_UNDO},          {0, kKeyF1, ID_HELP_USING},
        {0, kKeyF5, ID_SQL_EXECUTE},         {kCtrl, kKeyReturn, ID_SQL_EXECUTE_AT_CARET},
    };
    return table;
}

const std::vector<int>& MainToolbar() {
    // Pictures go by button order with the separators left out: ID_SQL_EXECUTE is entry 5 but
    // button 4, counted from 0. A button added or moved here needs the same change in the list of
    // toolbar drawings, or the buttons after it show the wrong pictures.
    static const std::vector<int> entries = {
        ID_NEW_CONNECTION,
        ID_DISCONNECT,
        ID_FILE_OPEN,
        ID_FILE_SAVE,
        0,
        ID_SQL_EXECUTE,
        0,
        ID_EDIT_CUT,
        ID_EDIT_COPY,
        ID_EDIT_PASTE,
        0,
        ID_HELP_USING,
        0,
        ID_APP_ABOUT,
    };
    return entries;
}

namespace {

const std::map<int, std::string>& Prompts() {
    static const std::map<int, std::string> table = [] {
        std::map<int, std::string> byNumber;
        // emplace keeps the first text for a number and silently drops a later duplicate.
        for (const text::Numbered& entry : text::kCommandPrompts)
            byNumber.emplace(entry.id, entry.text);
        return byNumber;
    }();
    return table;
}

const std::map<int, std::string>& Strings() {
    static const std::map<int, std::string> table = [] {
        std::map<int, std::string> byNumber;
        for (const text::Numbered& entry : text::kStringTable)
            byNumber.emplace(entry.id, entry.text);
        return byNumber;
    }();
    return table;
}

}  // namespace

std::string CommandString(int command) {
    const auto& prompts = Prompts();
    const auto it = prompts.find(command);
    return it == prompts.end() ? std::string() : it->second;
}

std::string StatusPrompt(int command) {
    const std::string s = CommandString(command);
    // Without a line break find gives npos, and the whole string is the status text. "Open a
    // file\nOpen" gives "Open a file".
    return s.substr(0, s.find('\n'));
}

std::string Tooltip(int command) {
    const std::string s = CommandString(command);
    const auto nl = s.find('\n');
    // The test for npos is needed: npos + 1 wraps to 0, and substr would then return the whole
    // prompt as the tooltip. Only the first line break splits, so further ones stay in the
    // tooltip.
    return nl == std::string::npos ? std::string() : s.substr(nl + 1);
}

std::string LoadString(int id) {
    const auto& strings = Strings();
    const auto it = strings.find(id);
    // An empty result can mean an unknown number or an entry whose text is empty; callers cannot
    // tell the two apart.
    return it == strings.end() ? std::string() : it->second;
}

}  // namespace resources
