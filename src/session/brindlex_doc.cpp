#include "session/brindlex_doc.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <vector>

#include "session/connect_prompts.h"
#include "platform/text_compare.h"
#include "session/ado/connection_string.h"

int CBrindlexDoc::OpenSession(const std::string& connection, const std::string& userId,
                              const std::string& password) {
    m_strLastOpenError.clear();
    try {
        m_pConnection.Release();
        m_pConnection = ado::Connection::Create();
        m_pConnection->Open(connection, userId, password, 0);
        m_strConnection = connection;
        m_bConnected = 1;
        return 1;
    } catch (const ado::DataAccessError& error) {
        m_strLastOpenError = error.Description().empty() ? error.Message() : error.Description();
    } catch (const std::exception& error) {
        m_strLastOpenError = error.what();
    } catch (...) {
        m_strLastOpenError = "Unknown failure";
    }
    return 0;
}

void CBrindlexDoc::Disconnect() {
    if (m_bConnected != 1) return;
    m_pConnection->Close();
    m_bConnected = 0;
    m_strConnection.clear();
}

bool CBrindlexDoc::CloseBeforeConnect() {
    if (m_bConnected != 1) return true;
    try {
        Disconnect();
        return true;
    } catch (const ado::DataAccessError&) {
        // The provider refused to close (an open transaction, say): the old connection stays
        // open and usable rather than being lost half-closed.
        return false;
    }
}

int CBrindlexDoc::OpenWithBusy(const std::string& connection, const std::string& userId,
                               const std::string& password) {
    struct Busy {
        ConnectPrompts* prompts;
        explicit Busy(ConnectPrompts* p) : prompts(p) {
            if (prompts) prompts->BeginBusy();
        }
        ~Busy() {
            if (prompts) prompts->EndBusy();
        }
    } busy(m_pPrompts);
    int opened = OpenSession(connection, userId, password);
    m_bOpenFailed = opened != 1;
    return opened;
}

int CBrindlexDoc::Connect() {
    m_bOpenFailed = false;
    if (!CloseBeforeConnect()) return 0;
    ConnectionDescription description;
    if (m_pPrompts == nullptr || !m_pPrompts->ShowConnectDialog(description)) return 0;

    std::string connection;
    if (description.kind == ConnectionKind::Dsn) {
        if (description.dsnName.empty()) {
            m_pPrompts->ShowMessage("You must specify a Data Source !", "Error");
            return 0;
        }
        connection = "DSN=" + description.dsnName;
        m_strDataSource = description.dsnName;
    } else {
        if (description.providerName.empty()) return 0;
        m_strDataSource = description.providerName;
        connection = ProviderConnectionString(description.providerName, description.dataSource);
    }
    return OpenWithBusy(connection, description.userId, description.password);
}

int CBrindlexDoc::ConnectTo(const std::string& connection) {
    m_bOpenFailed = false;
    if (!CloseBeforeConnect()) return 0;
    std::string userId;
    std::string password;
    if (m_pPrompts == nullptr || !m_pPrompts->ShowUserPasswordPrompt(userId, password)) {
        // Cancel: the user ID and password of the string or of the DSN apply.
        userId.clear();
        password.clear();
    }
    m_strDataSource = DataSourceNameOf(connection);
    return OpenWithBusy(connection, userId, password);
}

std::string ProviderConnectionString(const std::string& provider, const std::string& dataSource) {
    // A data source holding ";" or braces is braced, so that it stays one value instead of
    // becoming pairs of its own.
    ado::ConnectionString pairs;
    pairs.Set("Provider", provider);
    pairs.Set("Data Source", dataSource);
    return pairs.ToString() + ";";
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The pairs of a connection string, also of one the strict parser refuses: split at ";",
// keyword before the first "=", both trimmed.
std::vector<ado::ConnectionString::Pair> LoosePairs(const std::string& connection) {
    try {
        return ado::ConnectionString::Parse(connection).Pairs();
    } catch (const ado::DataAccessError&) {
    }
    std::vector<ado::ConnectionString::Pair> pairs;
    std::size_t start = 0;
    while (start <= connection.size()) {
        std::size_t end = connection.find(';', start);
        if (end == std::string::npos) end = connection.size();
        std::string_view piece(connection.data() + start, end - start);
        std::size_t eq = piece.find('=');
        if (eq != std::string_view::npos) {
            pairs.emplace_back(std::string(ado::TrimBlanks(piece.substr(0, eq))),
                               std::string(ado::TrimBlanks(piece.substr(eq + 1))));
        }
        start = end + 1;
    }
    return pairs;
}

// A libpq conninfo or URI may carry a password; the name shown in the title must not.
std::string WithoutPassword(const std::string& dataSource) {
    std::string_view text(dataSource);
    std::size_t scheme = text.find("://");
    if (scheme != std::string_view::npos) {
        // scheme://user:secret@host/db?password=secret
        std::string out(text.substr(0, scheme + 3));
        std::string_view rest = text.substr(scheme + 3);
        std::size_t hostEnd = rest.find_first_of("/?");
        std::string_view authority = rest.substr(0, hostEnd);
        std::size_t at = authority.rfind('@');
        if (at != std::string_view::npos) {
            std::string_view user = authority.substr(0, at);
            out += user.substr(0, user.find(':'));
            out += authority.substr(at);
        } else {
            out += authority;
        }
        if (hostEnd == std::string_view::npos) return out;
        std::string_view tail = rest.substr(hostEnd);
        std::size_t query = tail.find('?');
        out += tail.substr(0, query);
        if (query == std::string_view::npos) return out;
        std::string params;
        std::string_view items = tail.substr(query + 1);
        while (!items.empty()) {
            std::size_t amp = items.find('&');
            std::string_view item = items.substr(0, amp);
            if (!platform::EqualsNoCase(item.substr(0, item.find('=')), "password")) {
                params += params.empty() ? "?" : "&";
                params += item;
            }
            if (amp == std::string_view::npos) break;
            items.remove_prefix(amp + 1);
        }
        return out + params;
    }
    if (text.find('=') == std::string_view::npos) return dataSource;
    // keyword=value pairs separated by blanks, values possibly quoted with '...'.
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        if (i >= text.size()) break;
        std::size_t begin = i;
        std::size_t eq = text.find('=', i);
        if (eq == std::string_view::npos) {
            eq = text.size();
        }
        std::string_view keyword = ado::TrimBlanks(text.substr(begin, eq - begin));
        i = eq < text.size() ? eq + 1 : eq;
        while (i < text.size() && IsBlank(text[i])) ++i;
        if (i < text.size() && text[i] == '\'') {
            ++i;
            while (i < text.size() && text[i] != '\'') i += text[i] == '\\' ? 2 : 1;
            i = std::min(i + 1, text.size());
        } else {
            while (i < text.size() && !IsBlank(text[i])) i += text[i] == '\\' ? 2 : 1;
            i = std::min(i, text.size());
        }
        if (platform::EqualsNoCase(keyword, "password")) continue;
        if (!out.empty()) out += ' ';
        out += text.substr(begin, i - begin);
    }
    return out;
}

}  // namespace

std::string DataSourceNameOf(const std::string& connection) {
    auto pairs = LoosePairs(connection);
    auto find = [&](std::string_view keyword) -> const std::string* {
        for (const auto& pair : pairs)
            if (platform::EqualsNoCase(pair.first, keyword)) return &pair.second;
        return nullptr;
    };
    if (const std::string* dsn = find("DSN")) return *dsn;
    if (const std::string* dataSource = find("Data Source")) return WithoutPassword(*dataSource);
    if (const std::string* provider = find("Provider")) return *provider;
    return "ODBC";
}
