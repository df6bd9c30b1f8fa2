// The builders of connection strings: Quick DSN's (files/quick_dsn.*) with the password the
// ODBC provider adds (ado/providers/odbc_connect.*), and the provider form of the Connect dialog
// (ProviderConnectionString, session/brindlex_doc.*).
//
// Properties:
//   quick-dsn        the string handed to the driver manager parses back to DSN, UID and PWD
//                    exactly as typed, whatever they hold (";", braces, "=", blanks at the
//                    ends), followed by the extra pairs; the session's string holds no PWD
//   quick-dsn-file   the connection file parses back to the same DSN and UID and holds no
//                    piece of the password
//   provider-form    the provider form parses back to the provider and the data source typed
#include <algorithm>

#include "ado/connection_string.h"
#include "ado/data_access_error.h"
#include "ado/providers/odbc_connect.h"
#include "files/quick_dsn.h"
#include "fuzz_check.h"
#include "session/brindlex_doc.h"

namespace {

using ado::ConnectionString;

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// Any bytes but a zero byte, the blanks at the ends and the separators most of all.
std::string Field(fuzz::Input& input, bool capitals) {
    std::string out = input.Text(24);
    for (char& c : out) {
        if (capitals && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!capitals && IsCapital(c)) c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

ConnectionString Parsed(const std::string& text, const char* property, const std::string& what) {
    try {
        return ConnectionString::Parse(text);
    } catch (const ado::DataAccessError& e) {
        fuzz::Check(false, property, what + " -> " + text + " refused: " + e.Description());
    }
    return {};
}

void QuickDsn(fuzz::Input& input) {
    QuickDsnAnswer answer;
    answer.dataSourceName = Field(input, false);
    answer.userName = Field(input, false);
    answer.password = Field(input, true);
    // Extra pairs as the user types them: lower-case keywords other than the three.
    ConnectionString extra;
    for (int n = input.Byte() % 3; n > 0; --n) {
        std::string keyword = "x" + Field(input, false).substr(0, 6);
        std::erase_if(keyword, [](char c) { return c == '=' || c == ';' || c == ' ' || c < 0x21; });
        extra.Set(keyword, Field(input, false));
    }
    answer.extraParameters = extra.ToString();
    const std::string what = "[" + answer.dataSourceName + "] [" + answer.userName + "] [" +
                             std::string(answer.password.View()) + "] [" + answer.extraParameters +
                             "]";

    const std::string session = QuickDsnConnectionString(answer);
    const ConnectionString kept = Parsed(session, "quick-dsn", what);
    fuzz::Check(!kept.Has("PWD"), "quick-dsn", what + " -> " + session);

    const std::string driver(
        ado::detail::OdbcConnectionSecret(session, "", answer.password).View());
    const ConnectionString sent = Parsed(driver, "quick-dsn", what);
    fuzz::Check(sent.Get("DSN") == answer.dataSourceName, "quick-dsn", what + " -> " + driver);
    fuzz::Check(sent.Get("UID") == answer.userName, "quick-dsn", what + " -> " + driver);
    if (!answer.password.empty()) {
        fuzz::Check(sent.Get("PWD") == answer.password.View(), "quick-dsn", what + " -> " + driver);
    }
    for (const auto& [key, value] : extra.Pairs()) {
        fuzz::Check(sent.Get(key) == value, "quick-dsn", what + " -> " + driver + ": " + key);
    }

    const std::string file = QuickDsnFileText(answer);
    const ConnectionString read = Parsed(file, "quick-dsn-file", what);
    fuzz::Check(read.Get("DSN") == answer.dataSourceName && read.Get("UID") == answer.userName,
                "quick-dsn-file", what + " -> " + file);
    // The password is the only text in capitals but the keywords DSN and UID.
    fuzz::Check(std::count_if(file.begin(), file.end(), IsCapital) == 6, "quick-dsn-file",
                what + " -> " + file);
}

void ProviderForm(fuzz::Input& input) {
    const std::string provider = std::string(ado::TrimBlanks(Field(input, false)));
    const std::string dataSource = input.Rest();
    if (provider.empty() || dataSource.find('\0') != std::string::npos) return;
    const std::string text = ProviderConnectionString(provider, dataSource);
    const ConnectionString parsed = Parsed(text, "provider-form", provider + " / " + dataSource);
    fuzz::Check(parsed.Get("Provider") == provider && parsed.Get("Data Source") == dataSource,
                "provider-form", provider + " / " + dataSource + " -> " + text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    if (input.Byte() % 2 == 0) {
        QuickDsn(input);
    } else {
        ProviderForm(input);
    }
    return 0;
}
