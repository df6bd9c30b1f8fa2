// The one save-as question of the program: every command that saves a file asks through it, so
// that the default extension is added before the question whether an existing file is to be
// replaced ("new query" where "new query.CNN" exists asks first).
#pragma once

#include <string>

class wxWindow;

// "name|pattern|name|pattern||" as a file dialog's wildcard: the final "|" go.
std::string WildcardOfFilter(const std::string& filter);

// Shows the save-as dialog with the filter, the default name and `directory` (empty: the
// toolkit's choice). The chosen path gets "." + defaultExtension when its file name has none
// (an empty extension adds nothing); when that file exists the user is asked whether to replace
// it, and No shows the dialog again. False when the user cancels.
bool AskSaveFilePath(wxWindow* parent, const std::string& filter,
                     const std::string& defaultExtension, const std::string& defaultName,
                     std::string& path, const std::string& directory = {});
