/*
 * Appends the fixed suffix that names the project inside the archive.
 */
#include "platform/help_book.h"

namespace platform {

std::string HelpBookProject(std::string_view archiveUrl) {
    return std::string(archiveUrl) + "#zip:vonk.hhp";
}

}  // namespace platform
