#include "files/quick_dsn.h"

#include <cstdio>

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
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // A full disk shows at the close.
    if (std::fclose(file) != 0) written = false;
    return written;
}
