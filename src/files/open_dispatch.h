// What File Open does with a chosen file, decided by the extension of its name (the text after
// the last dot of the file name, compared without regard to case).
#pragma once

#include <string>
#include <string_view>

inline constexpr char kFileOpenFilter[] =
    "Connection files (*.cnn)|*.cnn|SQL List files (*.lst)|*.lst|SQL command files "
    "(*.sql)|*.sql|Text files (*.txt)|*.txt|All Files (*.*)|*.*||";
inline constexpr char kFileOpenExtension[] = "SQL";
inline constexpr char kExecuteSqlFileQuestion[] =
    "Do want to excute the file ?\nClicking No will open the file in the SQL editor.";

enum class OpenAction {
    TableDefinition,  // "TBL": the text into the SQL editor
    SqlFile,          // "SQL": execute it, or edit it in the SQL file dialog
    ConnectionFile,   // "CNN": reconnect from it
    QueryList,        // anything else, and no extension: load it as the query list
};

// The extension of the file name: empty when the name has no dot.
std::string FileNameExtension(std::string_view path);
OpenAction OpenActionOf(std::string_view path);
// SQL files and query lists need an open session; the other two do not.
bool OpenActionNeedsSession(OpenAction action);
