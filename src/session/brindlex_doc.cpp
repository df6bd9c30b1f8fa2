#include "session/brindlex_doc.h"

#include <exception>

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
