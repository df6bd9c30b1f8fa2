// The help book: a zip archive whatever its name, whose project file is opened inside it, and
// the topic numbers the window opens by itself.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The address of the book's project inside the archive at `archiveUrl` (a file: URL).
std::string HelpBookProject(std::string_view archiveUrl);

// The topic of Help on SQL.
inline constexpr int kSqlHelpTopic = 4;

}  // namespace platform
