// The database session: the one connection every statement, schema query and table read of
// the program runs through.
#pragma once

#include <string>

#include "ado/ado.h"
#include "ado/connection_lease.h"
#include "query/query_runner.h"
#include "session/completion.h"

class ConnectPrompts;

class CBrindlexDoc : public IConnectionSource {
  public:
    CBrindlexDoc() = default;
    ~CBrindlexDoc() override = default;

    // 1 when the connection was opened, 0 otherwise; shows nothing either way.
    int OpenSession(const std::string& connection, const std::string& userId,
                    const platform::SecretText& password);
    int OpenSession(const std::string& connection, const std::string& userId,
                    const std::string& password) {
        return OpenSession(connection, userId, platform::SecretText(password));
    }
    // A failure while closing reaches the caller as ado::DataAccessError.
    void Disconnect();
    // After a failed statement: when the connection lost its link to the server, the session
    // no longer counts as connected (m_bConnected 0, the connection closed) and the loss is
    // returned; ado::ConnectionLoss::None otherwise.
    ado::ConnectionLoss NoteConnectionLoss() override;
    // True from a lost connection until the next Disconnect or open: the window has not yet
    // run its disconnect steps for that session.
    bool ConnectionWasLost() const { return m_bLost; }

    // With a watcher, the open runs on a worker thread while the watcher keeps the window
    // alive; a Stop gives up on it (the open fails with kOpenGivenUpText).
    void SetWatcher(IWorkWatcher* watcher) { m_pWatcher = watcher; }

    // Where Connect and ConnectTo ask the user; without prompts they connect to nothing.
    void SetPrompts(ConnectPrompts* prompts) { m_pPrompts = prompts; }
    // Through the Connect dialog: 1 when a connection was opened, 0 otherwise. An open
    // connection is closed before the dialog is shown.
    int Connect();
    // With a connection string from elsewhere, after the user ID and password prompt: 1 when
    // the connection was opened, 0 otherwise. An open connection is closed first. A password
    // that came with the string (Quick DSN's) applies when the prompt gives none.
    int ConnectTo(const std::string& connection,
                  const platform::SecretText& passwordOfString = platform::SecretText());

    // Whether the connection holds a transaction open, as its driver tells (false while not
    // connected, or while a run holds the connection).
    bool TransactionOpen();
    // Commits (`commit`) or rolls back the open transaction; a failure reaches the caller as
    // ado::DataAccessError.
    void EndTransaction(bool commit);
    // Why the last OpenSession failed (the provider's description), for the caller to tell
    // the user; empty after a successful open.
    const std::string& LastOpenError() const { return m_strLastOpenError; }
    // True when the last Connect or ConnectTo got as far as opening and the open failed
    // (false after a cancel, a refused dialog or a success).
    bool LastConnectOpenFailed() const { return m_bOpenFailed; }

    // How the open connection's database reads quotes, names and comments (Common without
    // one).
    sql::Dialect SqlDialect() const {
        const ado::Connection* connection = m_pConnection.get();
        return connection ? connection->Dialect() : sql::Dialect::Common;
    }
    // The connection for one run on the worker: refused while another run holds it. Every use
    // of m_pConnection is refused too while the lease is out.
    ado::ConnectionLease LeaseConnection() override { return m_pConnection.Lease(); }
    // A Stop past its deadline closed the link: the session is no longer connected, and the
    // lost connection object stays with its run until that ends.
    void ConnectionLost() override;
    // The workers of the runs and opens that were given up; each is joined once it ends, and
    // all of them before the session ends.
    CGivenUpWorkers* GivenUpWorkers() override { return &m_givenUpWorkers; }

    // The names the SQL editor completes: those of the tree the window last read, and the
    // columns read for completion since. Emptied whenever the session ends.
    CNameCompletion& Completion() { return m_completion; }
    // How the source of the open connection reads names.
    NameRules NameRulesOfSource() const;

    int m_bConnected = 0;
    ado::LendingConnectionPtr m_pConnection;
    std::string m_strConnection;
    std::string m_strDataSource;

  protected:
    std::string m_strLastOpenError;

  private:
    // Closes the open connection before a new one is asked for; false when the close failed
    // and the old connection is still open.
    bool CloseBeforeConnect();
    void OpenOnWorker(const std::string& connection, const std::string& userId,
                      const platform::SecretText& password);
    int OpenWithBusy(const std::string& connection, const std::string& userId,
                     const platform::SecretText& password);

    ConnectPrompts* m_pPrompts = nullptr;
    IWorkWatcher* m_pWatcher = nullptr;
    bool m_bOpenFailed = false;
    bool m_bLost = false;
    CNameCompletion m_completion;
    // Last, so that it is destroyed first: the session ends after the workers it gave up on.
    CGivenUpWorkers m_givenUpWorkers;
};

// Why an open that the user stopped failed, and what the indicator shows meanwhile (never the
// connection string, which may hold a password).
inline constexpr const char* kOpenGivenUpText = "The user stopped opening the connection.";
inline constexpr const char* kOpeningText = "Opening the connection";

// "Provider=<provider>;Data Source=<dataSource>;", the data source braced when it holds ";"
// or braces (an ODBC driver connection string, say).
std::string ProviderConnectionString(const std::string& provider, const std::string& dataSource);

// The name a connection string is announced by: its DSN, else its data source, else its
// provider ("ODBC" without one). No secret of the string is part of it (StripPasswordPair).
std::string DataSourceNameOf(const std::string& connection);
