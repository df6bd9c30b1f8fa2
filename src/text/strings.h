// The system's texts: every text the user can see of the window, defined once and used by name,
// grouped by the part of the window that shows it. Texts of the string table carry its number.
// The texts of the core's own behaviours stay beside their owners (the connect workflow, the
// query runner's reports, the result commands, the file formats).
#pragma once

namespace text {

// The program's name: the title of its message boxes and the string table's application title.
inline constexpr char kApplicationTitle[] = "Tarvolent";

// Menu 128 of the main window.
namespace menu {
inline constexpr char kFile[] = "&File";
inline constexpr char kNew[] = "&New\tCtrl+N";
inline constexpr char kOpen[] = "&Open...\tCtrl+O";
inline constexpr char kQuickDSN[] = "&Quick DSN";
inline constexpr char kConnection[] = "&Connection";
inline constexpr char kAllExecutedQueries[] = "All executed queries";
inline constexpr char kCurrentTableStructure[] = "&Current table structure";
inline constexpr char kAllTableStructures[] = "All table structures";
inline constexpr char kDisconnect[] = "&Disconnect";
inline constexpr char kExit[] = "E&xit";
inline constexpr char kUndo[] = "&Undo\tCtrl+Z";
inline constexpr char kCut[] = "Cu&t\tCtrl+X";
inline constexpr char kCopy[] = "&Copy\tCtrl+C";
inline constexpr char kCopyRecord[] = "Copy &Record\tCtrl+H";
inline constexpr char kPaste[] = "&Paste\tCtrl+V";
inline constexpr char kSQL[] = "SQL";
inline constexpr char kExecuteSQL[] = "&Execute SQL\tCTRL+E";
inline constexpr char kClear[] = "&Clear\tCTRL+Q";
inline constexpr char kView[] = "&View";
inline constexpr char kToolbar[] = "&Toolbar";
inline constexpr char kStatusBar[] = "&Status Bar";
inline constexpr char kRefreshTables[] = "&Refresh tables";
inline constexpr char kSettings[] = "S&ettings";
inline constexpr char kHelpUsingBrindlex[] = "&Help using Brindlex";
inline constexpr char kHelpOnSQL[] = "&Help on SQL";
inline constexpr char kAboutBrindlex[] = "&About Brindlex...";
}  // namespace menu

// The messages and other strings of the string table, with their numbers.
namespace messages {
inline constexpr char kNotConnected[] = "You must connect to a datasource first !";  // 32781
inline constexpr char kMalformedQuery[] =
    "malformed query, there was an error while executing the query";      // 32785
inline constexpr char kQueryCompleted[] = "Query completed";              // 32786
inline constexpr char kDisconnected[] = "disconnected from data source";  // 32787
inline constexpr char kConnectFirst[] =
    "You are not connected to any data source !\nPlease connect first and then try.";    // 32788
inline constexpr char kOpenFileError[] = "There was an error while opening the file !";  // 32789
inline constexpr char kSaveFileError[] = "There was an error while saving the file !";   // 32790
inline constexpr char kReady[] = "Ready";                                                // 57345
inline constexpr char kCapsIndicator[] = "CAP";                                          // 59137
inline constexpr char kNumIndicator[] = "NUM";                                           // 59138
inline constexpr char kScrollIndicator[] = "SCRL";                                       // 59139
inline constexpr char kDocumentStrings[] =
    "Tarvolent\n\nVonk\n\n\nTarvolent.Document\nTarvolent Document";  // 128
}  // namespace messages

// A text of the string table with its number.
struct Numbered {
    int id;
    const char* text;
};

// The prompt of each command by its number: the status text, then the tooltip after a line
// break.
inline constexpr Numbered kCommandPrompts[] = {
    {32774, "Open a new database connection"},                       // ID_NEW_CONNECTION
    {32778, "Excute the SQL statement"},                             // ID_SQL_EXECUTE
    {32780, "Disconnect from the database"},                         // ID_DISCONNECT
    {32783, "Product help and documentation"},                       // ID_HELP_USING
    {32784, "Help for using SQL ( Structured Querying Language )"},  // ID_HELP_ON_SQL
    // These five numbers are also those of messages; the items have prompts of their own.
    {32786, "Clear the SQL editor"},                                    // ID_CLEAR_SQL
    {32787, "Save the connection to a connection file"},                // ID_SAVE_CONNECTION
    {32788, "Save the last executed query to a file"},                  // ID_SAVE_LAST_QUERY
    {32789, "Save all executed queries to a query list file"},          // ID_SAVE_ALL_QUERIES
    {32790, "Save the structure of the current table to a file"},       // ID_SAVE_TABLE_STRUCTURE
    {32793, "Change system settings"},                                  // ID_SETTINGS
    {57600, "New connection, table or sql file"},                       // ID_FILE_NEW
    {57601, "Open an existing document\nOpen"},                         // ID_FILE_OPEN
    {57603, "Save the active document\nSave"},                          // ID_FILE_SAVE
    {57607, "Print the active document\nPrint"},                        // ID_FILE_PRINT
    {57634, "Copy the selection and put it on the Clipboard\nCopy"},    // ID_EDIT_COPY
    {57635, "Cut the selection and put it on the Clipboard\nCut"},      // ID_EDIT_CUT
    {57637, "Insert Clipboard contents\nPaste"},                        // ID_EDIT_PASTE
    {57643, "Undo the last action\nUndo"},                              // ID_EDIT_UNDO
    {57664, "Display program information and version number\nAbout"},   // ID_APP_ABOUT
    {57665, "Quit the application; prompts to save documents\nExit"},   // ID_APP_EXIT
    {57680, "Switch to the next window pane\nNext Pane"},               // ID_NEXT_PANE
    {57681, "Switch back to the previous window pane\nPrevious Pane"},  // ID_PREV_PANE
    {59392, "Show or hide the toolbar\nToggle ToolBar"},                // ID_VIEW_TOOLBAR
    {59393, "Show or hide the status bar\nToggle StatusBar"},           // ID_VIEW_STATUS_BAR
};

// The messages and other strings of the string table by number.
inline constexpr Numbered kStringTable[] = {
    {32781, messages::kNotConnected},     // IDS_NOT_CONNECTED
    {32785, messages::kMalformedQuery},   // IDS_MALFORMED_QUERY
    {32786, messages::kQueryCompleted},   // IDS_QUERY_COMPLETED
    {32787, messages::kDisconnected},     // IDS_DISCONNECTED
    {32788, messages::kConnectFirst},     // IDS_CONNECT_FIRST
    {32789, messages::kOpenFileError},    // IDS_OPEN_FILE_ERROR
    {32790, messages::kSaveFileError},    // IDS_SAVE_FILE_ERROR
    {57344, kApplicationTitle},           // IDS_APP_TITLE
    {57345, messages::kReady},            // IDS_IDLE_MESSAGE
    {59137, messages::kCapsIndicator},    // IDS_INDICATOR_CAPS
    {59138, messages::kNumIndicator},     // IDS_INDICATOR_NUM
    {59139, messages::kScrollIndicator},  // IDS_INDICATOR_SCRL
    {128, messages::kDocumentStrings},    // IDR_MAINFRAME
};

// The buttons, labels and items that several dialogs and the menu share.
namespace common {
inline constexpr char kSqlLabel[] = "SQL : ";
inline constexpr char kSizeColumn[] = "Size";
inline constexpr char kTypeColumn[] = "Type";
inline constexpr char kOk[] = "OK";
inline constexpr char kUserIdLabel[] = "User ID : ";
inline constexpr char kPasswordLabel[] = "Password : ";
inline constexpr char kHelp[] = "&Help";
inline constexpr char kCancel[] = "Cancel";
inline constexpr char kClose[] = "&Close";
inline constexpr char kEdit[] = "&Edit";
inline constexpr char kLastExecutedQuery[] = "&Last executed query";
inline constexpr char kSave[] = "&Save";
}  // namespace common

// The main window.
namespace main_window {
// The title of the main window while no session is open.
inline constexpr char kNotConnectedTitle[] = "TARVOLENT - not connected";
inline constexpr char kSaveHistoryButton[] = "SAVE";
}  // namespace main_window

// The form view.
namespace view {
inline constexpr char kWelcomeLines[] =
    "\r\nA desktop front end for SQL data sources: SQLite files, PostgreSQL servers and "
    "ODBC data sources."
    "\r\nConnect with the first toolbar button, type a statement above and run it with "
    "Ctrl+E."
    "\r\nThe Help menu explains every command.";
inline constexpr char kQueryDataOutLabel[] = "Query data out : ";
inline constexpr char kExtendedInformationLabel[] = "Extended information : ";
inline constexpr char kVersionLine[] = "TARVOLENT Version 1.0";
}  // namespace view

// The database structure bar.
namespace structure_bar {
inline constexpr char kDatabaseStructureLabel[] = "Database sturcture : ";
inline constexpr char kTableLevelInformationLabel[] = "Table level information : ";
inline constexpr char kFieldColumn[] = "Field";
inline constexpr char kTreeRootText[] = "Database Tables";
}  // namespace structure_bar

// The About box.
namespace about {
inline constexpr char kThanks[] =
    "Thanks to everyone who helped with the first version of Tarvolent:\r\n"
    "\r\n"
    "the people who tried the early builds on their own databases and told us what "
    "went wrong;\r\n"
    "the makers of SQLite, PostgreSQL, unixODBC and the ODBC drivers, whose work every "
    "query here runs on;\r\n"
    "and the wxWidgets and Scintilla projects, which draw this window and colour its "
    "SQL.\r\n"
    "\r\n"
    "Tarvolent is under the MIT license.";
inline constexpr char kCaption[] = "About Tarvolent";
}  // namespace about

// The Connect dialog.
namespace connect_dialog {
inline constexpr char kDataSourceLabel[] = "Data source : ";
inline constexpr char kDsnLabel[] = "DSN : ";
inline constexpr char kProviderLabel[] = "Provider : ";
inline constexpr char kExtraInformationGroup[] = " Extra Information ";
inline constexpr char kCaption[] = "Connect to...";
inline constexpr char kDataSourcesTab[] = "Data sources";
inline constexpr char kDsnTab[] = "DSN";
}  // namespace connect_dialog

// Every dialog.
namespace dialog {
inline constexpr char kTooLongFormat[] = "Please enter no more than %zu characters.";
}  // namespace dialog

// The New dialog.
namespace new_dialog {
inline constexpr char kConnectionChoice[] =
    "Opens a new database connection. Allows you to connect to a datasource through a DSN "
    "or a direct file type connection";
inline constexpr char kTableChoice[] =
    "Creates a new table within the current database. Allows you to specify the column "
    "names, data types and constraints.";
inline constexpr char kSqlFileChoice[] =
    "Creates a new SQL file which is a plain text file. It can contain multiple SQL "
    "statements which can be sequentially executed later on.";
}  // namespace new_dialog

// The New table and New column dialogs.
namespace new_table {
inline constexpr char kColumnPrompt[] = "Please fill in the details of the column : ";
inline constexpr char kColumnDetailsLabel[] = "Column details : ";
inline constexpr char kNameLabel[] = "Name : ";
inline constexpr char kTypeLabel[] = "Type : ";
inline constexpr char kSizeLabel[] = "Size : ";
inline constexpr char kConstraintLabel[] = "Constraint : ";
inline constexpr char kIntroduction[] =
    "This dialog box will try to get all information needed to create a new table in the "
    "database. There may be cases where a particular datatype specified for a field may "
    "not be supported by the database.";
inline constexpr char kTableDetailsLabel[] = "Table details : ";
inline constexpr char kTableNameLabel[] = "Table name : ";
inline constexpr char kAdd[] = "&Add";
inline constexpr char kDelete[] = "&Delete";
inline constexpr char kUnsupportedTypeNote[] =
    "In case this happens, please refer to the manual provided with the database software "
    "in question.";
inline constexpr char kExecuteAfterCreate[] = "A&utomatically execute SQL for table creation";
inline constexpr char kNewColumnCaption[] = "New column";
inline constexpr char kEditColumnCaption[] = "Edit column";
inline constexpr char kNewTableCaption[] = "New table";
inline constexpr char kFieldNameColumn[] = "Field name";
inline constexpr char kConstraintsColumn[] = "Constraints";
}  // namespace new_table

// The Quick DSN dialog.
namespace quick_dsn {
inline constexpr char kConnectionPropertiesGroup[] = " Connection Properties ";
inline constexpr char kDataSourceNameLabel[] = "Data Source Name : ";
inline constexpr char kUserNameLabel[] = "User Name : ";
inline constexpr char kExtraParametersLabel[] = "Extra Parameters : ";
inline constexpr char kConnectAfterSave[] = "&Connect after save";
inline constexpr char kCaption[] = "Create a Quick DSN";
}  // namespace quick_dsn

// The Save As question.
namespace save_as {
inline constexpr char kAlreadyExistsQuestion[] = " already exists.\nDo you want to replace it?";
inline constexpr char kConfirmSaveAs[] = "Confirm Save As";
}  // namespace save_as

// The Save Item dialog.
namespace save_item {
inline constexpr char kCurrentConnection[] = "&Current connection";
inline constexpr char kAllQueries[] = "&All queries";
inline constexpr char kCurrentTableStructure[] = "Current &table strcuture";
inline constexpr char kAllTableStructures[] = "All table &structures";
inline constexpr char kCaption[] = "Save Item";
}  // namespace save_item

// The Settings dialog (dialog 149).
namespace settings {
inline constexpr char kSettingsGroup[] = " Settings :";
inline constexpr char kAutoLoadSqlList[] = "Auto &load SQL list for each data-source";
inline constexpr char kAutoSaveSqlList[] = "Auto &save SQL for each data-source";
inline constexpr char kExecuteLoadedSqlFile[] = "&Execute a loaded SQL file automatically";
inline constexpr char kShowTextFileAutomatically[] =
    "Show &Text file automatically after query completion";
inline constexpr char kDisplayErrorDescriptions[] = "Display error descriptions";
inline constexpr char kDisplayMethodGroup[] = " Display method ";
inline constexpr char kUseList[] = "Use List to display results";
inline constexpr char kUseTextBox[] = "Use Text box to display results";
inline constexpr char kUseTextFile[] = "Use a text File to display results";
inline constexpr char kFontGroup[] = " Font ";
inline constexpr char kUseAnsiFixedFont[] = "Use ANSI fixed font";
inline constexpr char kUseAnsiVariableFont[] = "Use ANSI variable font";
inline constexpr char kRecordLimitLabel[] = "&Limit number of displayed records to : ";
inline constexpr char kValueLengthLimitLabel[] = "&Limit maximum length of a value to : ";
inline constexpr char kCaption[] = "Settings";
}  // namespace settings

// The SQL file dialog.
namespace sql_file {
inline constexpr char kIntroduction[] =
    "An SQL file is a plain text file which can contain multiple SQL statement each "
    "separated by a semicolon. Once an SQL file has been created, you can open this file "
    "and execute every statement contained in the file.";
inline constexpr char kExecutionNote[] =
    "Each SQL statement is executed one after the other in the order in which they "
    "appear.\nFor more details please refer to the Help File.";
inline constexpr char kStatementsLabel[] = "List of SQL statement : ";
inline constexpr char kExecuteAutomaticallyAfterSave[] = "Execute &automatically after save";
inline constexpr char kCaption[] = "SQL file";
inline constexpr char kDefaultFileName[] = "new sql file";
inline constexpr char kFileFilter[] =
    "SQL command files (*.sql)|*.sql|Text files (*.txt)|*.txt|All Files (*.*)|*.*||";
}  // namespace sql_file

// The User ID and password prompt.
namespace user_password {
inline constexpr char kExplanation[] =
    "If your data source requires you to enter a UserID and Password, enter the correct "
    "values and click 'OK'. If you have already entered the UserID and Password in your "
    "DSN, then you may click 'Cancel' to use the default UserID and Password";
inline constexpr char kCaption[] = "User ID and Password";
}  // namespace user_password
}  // namespace text
