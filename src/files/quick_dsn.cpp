/*
 * Builds the Quick DSN connection string, derives the file text from it and writes that text by
 * atomic replacement.
 */
#include "files/quick_dsn.h"

#include "ado/connection_secrets.h"
#include "ado/connection_string.h"
#include "platform/atomic_file.h"

namespace {

std::string WithExtra(std::string text, std::string_view extraParameters) {
    if (!extraParameters.empty()) {
        text += ';';
        text += extraParameters;
    }
    return text;
}

}  // namespace

std::string QuickDsnConnectionString(const QuickDsnAnswer& answer) {
    return WithExtra("DSN=" + ado::BracedValue(answer.dataSourceName) +
                         ";UID=" + ado::BracedValue(answer.userName),
                     answer.extraParameters);
}

// The string leaves out the answer's password, but the extra parameters go in as typed and can
// bring a password pair, so the text is stripped as well.
std::string QuickDsnFileText(const QuickDsnAnswer& answer) {
    return ado::StripPasswordPair(QuickDsnConnectionString(answer));
}

bool WriteConnectionFileText(const std::string& path, const std::string& text) {
    // Beside the target and renamed into place: a failed write keeps the old file whole.
    return platform::WriteFileAtomically(path, text, nullptr,
                                         platform::FileContent::ConnectionData);
}
