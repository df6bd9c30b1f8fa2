#include "session/brindlex_doc.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "ado/connection_string.h"
#include "platform/text_compare.h"
#include "query/background_run.h"
#include "session/connect_prompts.h"

int CBrindlexDoc::OpenSession(const std::string& connection, const std::string& userId,
                              const std::string& password) {
    m_strLastOpenError.clear();
    m_bLost = false;
    m_givenUpWorkers.JoinEnded();
    try {
        m_pConnection.Release();
        m_pConnection = ado::Connection::Create();
        if (m_pWatcher != nullptr) {
            OpenOnWorker(connection, userId, password);
        } else {
            m_pConnection->Open(connection, userId, password, 0);
        }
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

void CBrindlexDoc::OpenOnWorker(const std::string& connection, const std::string& userId,
                                const std::string& password) {
    // The worker opens a connection object of its own: one that is given up stays the
    // worker's alone and goes when its open has ended.
    CWorkRun run(kOpeningText);
    run.GiveUpOnStop(kOpenGivenUpText);
    run.SetGivenUpWorkers(&m_givenUpWorkers);
    run.Start(m_pConnection.Lease(),
              [connection, userId, password](CWorkRun::Side&, ado::Connection& opening) {
                  opening.Open(connection, userId, password, 0);
                  return 1;
              });
    m_pWatcher->Watch(run);
    try {
        run.Result();
    } catch (...) {
        if (run.UserStopped()) {
            // The object stays with the worker until its open has ended.
            m_pConnection.Abandon();
            m_pConnection = ado::Connection::Create();
        }
        throw;
    }
}

ado::ConnectionLoss CBrindlexDoc::NoteConnectionLoss() {
    if (m_bConnected != 1 || !m_pConnection || m_pConnection.Lent()) {
        return ado::ConnectionLoss::None;
    }
    const ado::ConnectionLoss loss = m_pConnection.Observe()->Loss();
    if (loss != ado::ConnectionLoss::None) ConnectionLost();
    return loss;
}

void CBrindlexDoc::ConnectionLost() {
    m_bConnected = 0;
    m_strConnection.clear();
    m_bLost = true;
    // A run still holding the object keeps it until its worker ends; nothing can be run on it.
    m_pConnection.Abandon();
    m_pConnection = ado::Connection::Create();
}

bool CBrindlexDoc::TransactionOpen() {
    if (m_bConnected != 1 || !m_pConnection || m_pConnection.Lent()) return false;
    try {
        return m_pConnection->InTransaction();
    } catch (const ado::DataAccessError&) {
        return false;
    }
}

void CBrindlexDoc::EndTransaction(bool commit) { m_pConnection->EndTransaction(commit); }

void CBrindlexDoc::Disconnect() {
    m_bLost = false;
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

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// A value of a rebuilt conninfo, quoted as libpq reads it back.
std::string ConninfoValue(const char* value) {
    std::string_view text(value);
    if (!text.empty() && text.find_first_of(" \t\r\n\v\f'\\") == std::string_view::npos) {
        return std::string(text);
    }
    std::string out = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

// A libpq conninfo or postgresql:// URI as libpq itself reads it. With a password among its
// options it comes back rebuilt as a conninfo of the other options; without one, as typed.
// Nothing when libpq does not take it for either form.
std::optional<std::string> LibpqFormWithoutPassword(const std::string& dataSource) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(dataSource.c_str(), &error);
    if (error != nullptr) PQfreemem(error);
    if (options == nullptr) return std::nullopt;
    bool hasPassword = false;
    std::string rebuilt;
    for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
        if (o->val == nullptr) continue;
        if (platform::EqualsNoCase(o->keyword, "password")) {
            hasPassword = true;
            continue;
        }
        if (!rebuilt.empty()) rebuilt += ' ';
        rebuilt += o->keyword;
        rebuilt += '=';
        rebuilt += ConninfoValue(o->val);
    }
    PQconninfoFree(options);
    return hasPassword ? rebuilt : dataSource;
}

bool MentionsPassword(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("pwd") != std::string::npos || lower.find("pass") != std::string::npos;
}

// The data source as the title may show it: without the password of a libpq conninfo or URI,
// and without the PWD and Password pairs of an ODBC driver string. Nothing when a password
// might remain that neither form can find, so that the caller names the connection otherwise.
std::optional<std::string> DataSourceWithoutPassword(const std::string& dataSource) {
    const bool uri =
        StartsWith(dataSource, "postgresql://") || StartsWith(dataSource, "postgres://");
    if (!uri && dataSource.find('=') == std::string::npos) return dataSource;  // a path or a name
    std::optional<std::string> libpq = LibpqFormWithoutPassword(dataSource);
    if (uri) return libpq;
    const std::string text = libpq.value_or(dataSource);
    try {
        ado::ConnectionString pairs = ado::ConnectionString::Parse(text);
        if (pairs.Has("PWD") || pairs.Has("Password")) {
            pairs.Remove("PWD");
            pairs.Remove("Password");
            const std::string rest = pairs.ToString();
            if (libpq || !MentionsPassword(rest)) return rest;
            return std::nullopt;
        }
    } catch (const ado::DataAccessError&) {
        // Not a driver string either.
    }
    if (libpq || !MentionsPassword(text)) return text;
    return std::nullopt;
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
    if (const std::string* dataSource = find("Data Source")) {
        if (auto shown = DataSourceWithoutPassword(*dataSource)) return *shown;
    }
    if (const std::string* provider = find("Provider")) return *provider;
    return "ODBC";
}
