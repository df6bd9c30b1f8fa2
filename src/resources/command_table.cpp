#include "resources/command_table.h"

#include <map>

namespace resources {

const std::vector<MenuEntry>& MainMenu() {
    static const std::vector<MenuEntry> menu = {
        {"&File",
         0,
         {
             {"&New\tCtrl+N", ID_FILE_NEW, {}},
             {"&Open...\tCtrl+O", ID_FILE_OPEN, {}},
             {"&Quick DSN", ID_QUICK_DSN, {}},
             {"&Save",
              0,
              {
                  {"&Connection", ID_SAVE_CONNECTION, {}},
                  {"&Last executed query", ID_SAVE_LAST_QUERY, {}},
                  {"All executed queries", ID_SAVE_ALL_QUERIES, {}},
                  {"", 0, {}},
                  {"&Current table structure", ID_SAVE_TABLE_STRUCTURE, {}},
                  {"All table structures", ID_SAVE_ALL_TABLE_STRUCTURES, {}},
              }},
             {"", 0, {}},
             {"", 0, {}},
             {"&Disconnect", ID_DISCONNECT, {}},
             {"", 0, {}},
             {"E&xit", ID_APP_EXIT, {}},
         }},
        {"&Edit",
         0,
         {
             {"&Undo\tCtrl+Z", ID_EDIT_UNDO, {}},
             {"", 0, {}},
             {"Cu&t\tCtrl+X", ID_EDIT_CUT, {}},
             {"&Copy\tCtrl+C", ID_EDIT_COPY, {}},
             {"Copy &Record\tCtrl+H", ID_COPY_RECORD, {}},
             {"&Paste\tCtrl+V", ID_EDIT_PASTE, {}},
         }},
        {"SQL",
         0,
         {
             {"&Execute SQL\tCTRL+E", ID_SQL_EXECUTE, {}},
             {"&Clear\tCTRL+Q", ID_CLEAR_SQL, {}},
         }},
        {"&View",
         0,
         {
             {"&Toolbar", ID_VIEW_TOOLBAR, {}},
             {"&Status Bar", ID_VIEW_STATUS_BAR, {}},
             {"", 0, {}},
             {"&Refresh tables", ID_REFRESH_TABLES, {}},
             {"", 0, {}},
             {"S&ettings", ID_SETTINGS, {}},
         }},
        {"&Help",
         0,
         {
             {"&Help using Brindlex", ID_HELP_USING, {}},
             {"&Help on SQL", ID_HELP_ON_SQL, {}},
             {"", 0, {}},
             {"&About Brindlex...", ID_APP_ABOUT, {}},
         }},
    };
    return menu;
}

const std::vector<Accelerator>& MainAccelerators() {
    // After the table's keys, F1: the desktop's help key opens the help's contents, as
    // "&Help using Brindlex" does; and F5, the run key of every workbench, executes as Ctrl+E
    // does.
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
        {0, kKeyF5, ID_SQL_EXECUTE},
    };
    return table;
}

const std::vector<int>& MainToolbar() {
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
    static const std::map<int, std::string> prompts = {
        {ID_NEW_CONNECTION, "Open a new database connection"},
        {ID_SQL_EXECUTE, "Excute the SQL statement"},
        {ID_DISCONNECT, "Disconnect from the database"},
        {ID_HELP_USING, "Product help and documentation"},
        {ID_HELP_ON_SQL, "Help for using SQL ( Structured Querying Language )"},
        // These five numbers are also those of messages; the items have prompts of their own.
        {ID_CLEAR_SQL, "Clear the SQL editor"},
        {ID_SAVE_CONNECTION, "Save the connection to a connection file"},
        {ID_SAVE_LAST_QUERY, "Save the last executed query to a file"},
        {ID_SAVE_ALL_QUERIES, "Save all executed queries to a query list file"},
        {ID_SAVE_TABLE_STRUCTURE, "Save the structure of the current table to a file"},
        {ID_SETTINGS, "Change system settings"},
        {ID_FILE_NEW, "New connection, table or sql file"},
        {ID_FILE_OPEN, "Open an existing document\nOpen"},
        {ID_FILE_SAVE, "Save the active document\nSave"},
        {ID_FILE_PRINT, "Print the active document\nPrint"},
        {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
        {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
        {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
        {ID_EDIT_UNDO, "Undo the last action\nUndo"},
        {ID_APP_ABOUT, "Display program information and version number\nAbout"},
        {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
        {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
        {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
        {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
        {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
    };
    return prompts;
}

const std::map<int, std::string>& Strings() {
    static const std::map<int, std::string> strings = {
        {IDS_NOT_CONNECTED, "You must connect to a datasource first !"},
        {IDS_MALFORMED_QUERY, "malformed query, there was an error while executing the query"},
        {IDS_QUERY_COMPLETED, "Query completed"},
        {IDS_DISCONNECTED, "disconnected from data source"},
        {IDS_CONNECT_FIRST,
         "You are not connected to any data source !\nPlease connect first and then try."},
        {IDS_OPEN_FILE_ERROR, "There was an error while opening the file !"},
        {IDS_SAVE_FILE_ERROR, "There was an error while saving the file !"},
        {IDS_APP_TITLE, "Tarvolent"},
        {IDS_IDLE_MESSAGE, "Ready"},
        {IDS_INDICATOR_CAPS, "CAP"},
        {IDS_INDICATOR_NUM, "NUM"},
        {IDS_INDICATOR_SCRL, "SCRL"},
        {IDR_MAINFRAME, "Tarvolent\n\nVonk\n\n\nTarvolent.Document\nTarvolent Document"},
    };
    return strings;
}

}  // namespace

std::string CommandString(int command) {
    const auto& prompts = Prompts();
    const auto it = prompts.find(command);
    return it == prompts.end() ? std::string() : it->second;
}

std::string StatusPrompt(int command) {
    const std::string s = CommandString(command);
    return s.substr(0, s.find('\n'));
}

std::string Tooltip(int command) {
    const std::string s = CommandString(command);
    const auto nl = s.find('\n');
    return nl == std::string::npos ? std::string() : s.substr(nl + 1);
}

std::string LoadString(int id) {
    const auto& strings = Strings();
    const auto it = strings.find(id);
    return it == strings.end() ? std::string() : it->second;
}

}  // namespace resources
