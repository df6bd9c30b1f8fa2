#include "session/brindlex_doc.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "ado/connection_secrets.h"
#include "ado/connection_string.h"
#include "platform/text_compare.h"
#include "query/background_run.h"
#include "session/connect_prompts.h"

int CBrindlexDoc::OpenSession(const std::string& connection, const std::string& userId,
                              const platform::SecretText& password) {
    m_strLastOpenError.clear();
    m_bLost = false;
    m_completion.Clear();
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
                                const platform::SecretText& password) {
    // The worker opens a connection object of its own: one that is given up stays the
    // worker's alone and goes when its open has ended. Its copy of the password is a secret
    // of its own, wiped as soon as its open has ended.
    CWorkRun run(kOpeningText);
    run.GiveUpOnStop(kOpenGivenUpText);
    run.SetGivenUpWorkers(&m_givenUpWorkers);
    auto secret = std::make_shared<platform::SecretText>(password);
    run.Start(m_pConnection.Lease(),
              [connection, userId, secret](CWorkRun::Side&, ado::Connection& opening) {
                  struct WipeAfter {
                      platform::SecretText& text;
                      ~WipeAfter() { text.Wipe(); }
                  } wipe{*secret};
                  opening.Open(connection, userId, *secret, 0);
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
    m_completion.Clear();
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
    m_completion.Clear();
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
                               const platform::SecretText& password) {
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
    const int opened = OpenWithBusy(connection, description.userId, description.password);
    // The connection is open (or refused): the typed password is no longer needed.
    description.password.Wipe();
    return opened;
}

int CBrindlexDoc::ConnectTo(const std::string& connection,
                            const platform::SecretText& passwordOfString) {
    m_bOpenFailed = false;
    if (!CloseBeforeConnect()) return 0;
    std::string userId;
    platform::SecretText password;
    if (m_pPrompts == nullptr || !m_pPrompts->ShowUserPasswordPrompt(userId, password)) {
        // Cancel: the user ID and password of the string or of the DSN apply.
        userId.clear();
        password.Wipe();
    }
    m_strDataSource = DataSourceNameOf(connection);
    const int opened =
        OpenWithBusy(connection, userId, password.empty() ? passwordOfString : password);
    password.Wipe();
    return opened;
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

}  // namespace

std::string DataSourceNameOf(const std::string& connection) {
    // Named from the string without its secrets, whatever form they took in it.
    auto pairs = LoosePairs(ado::StripPasswordPair(connection));
    auto find = [&](std::string_view keyword) -> const std::string* {
        for (const auto& pair : pairs)
            if (platform::EqualsNoCase(pair.first, keyword)) return &pair.second;
        return nullptr;
    };
    if (const std::string* dsn = find("DSN")) return *dsn;
    if (const std::string* dataSource = find("Data Source")) {
        if (!dataSource->empty()) return *dataSource;
    }
    if (const std::string* provider = find("Provider")) return *provider;
    return "ODBC";
}

NameRules CBrindlexDoc::NameRulesOfSource() const {
    for (const auto& pair : LoosePairs(m_strConnection)) {
        if (platform::EqualsNoCase(pair.first, "Provider")) {
            return platform::EqualsNoCase(pair.second, "PostgreSQL") ? NameRules::PostgreSql
                                                                     : NameRules::Other;
        }
    }
    return NameRules::Other;
}
