// The database session: the one connection every statement, schema query and table read of
// the program runs through.
#pragma once

#include <string>

#include "session/ado.h"

class CBrindlexDoc {
  public:
    CBrindlexDoc() = default;
    virtual ~CBrindlexDoc() = default;

    // 1 when the connection was opened, 0 otherwise; shows nothing either way.
    int OpenSession(const std::string& connection, const std::string& userId,
                    const std::string& password);
    // A failure while closing reaches the caller as ado::DataAccessError.
    void Disconnect();

    // Connect() and ConnectTo(connection) gather what to connect to through the dialogs; they
    // arrive with the connect workflow.

    // Why the last OpenSession failed (the provider's description), for the caller to tell
    // the user; empty after a successful open.
    const std::string& LastOpenError() const { return m_strLastOpenError; }

    int m_bConnected = 0;
    ado::ConnectionPtr m_pConnection;
    std::string m_strConnection;
    std::string m_strDataSource;

  protected:
    std::string m_strLastOpenError;
};
