#include "files/quick_dsn.h"

#include "platform/atomic_file.h"
#include "platform/path_helpers.h"

std::string BuildQuickDsnConnectionString(const std::string& dataSourceName,
                                          const std::string& userName, const std::string& password,
                                          const std::string& extraParameters) {
    std::string text = "DSN=" + dataSourceName + ";UID=" + userName + ";PWD=" + password;
    if (!extraParameters.empty()) text += ";" + extraParameters;
    return text;
}

std::string QuickDsnFileText(const QuickDsnAnswer& answer) {
    std::string text = "DSN=" + answer.dataSourceName + ";UID=" + answer.userName;
    if (!answer.extraParameters.empty()) text += ";" + answer.extraParameters;
    return StripPasswordPair(text);
}

bool WriteConnectionFileText(const std::string& path, const std::string& text) {
    // Beside the target and renamed into place: a failed write keeps the old file whole.
    return platform::WriteFileAtomically(path, text);
}
