/*
 * Chooses what opening a file does: OpenActionOf takes the extension and compares it in any letter
 * case, and OpenActionNeedsSession then judges the action alone, not the path.
 */
#include "files/open_dispatch.h"

#include "platform/path_helpers.h"
#include "platform/text_compare.h"

std::string FileNameExtension(std::string_view path) {
    // The directory goes first, so "my.sql/notes" has no extension and becomes a QueryList.
    const std::string name = GetFileNameOfPath(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

OpenAction OpenActionOf(std::string_view path) {
    const std::string extension = FileNameExtension(path);
    if (platform::EqualsNoCase(extension, "TBL")) return OpenAction::TableDefinition;
    if (platform::EqualsNoCase(extension, "SQL")) return OpenAction::SqlFile;
    if (platform::EqualsNoCase(extension, "CNN")) return OpenAction::ConnectionFile;
    return OpenAction::QueryList;
}

bool OpenActionNeedsSession(OpenAction action) {
    return action == OpenAction::SqlFile || action == OpenAction::QueryList;
}
