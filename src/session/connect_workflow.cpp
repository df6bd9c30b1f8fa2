#include "session/connect_workflow.h"

#include <utility>

#include "ado/variant.h"
#include "files/quick_dsn.h"
#include "platform/clock.h"
#include "platform/path_helpers.h"
#include "platform/secret_text.h"
#include "query/background_run.h"
#include "session/brindlex_doc.h"
#include "session/connect_prompts.h"

std::tm CurrentLocalTime() {
    // The program's one clock, which a test can fix.
    std::time_t now = static_cast<std::time_t>(platform::NowSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string FormatClockTime(const std::tm& time) {
    char text[16];
    std::size_t length = std::strftime(text, sizeof text, "%I:%M:%S", &time);
    return std::string(text, length);
}

ConnectWorkflow::ConnectWorkflow(CBrindlexDoc& doc, ConnectFrame& frame, ConnectPrompts& prompts,
                                 LocalClock clock)
    : doc_(doc), frame_(frame), prompts_(prompts), clock_(std::move(clock)) {}

std::string WithOpenTransactionNote(const std::string& status) {
    return kTransactionOpenNote + (" - " + status);
}

bool ConnectWorkflow::DisconnectBeforeConnect() {
    // The session closes its connection before it opens another; the window ends the first
    // session as a Disconnect does, so that its history is saved under its own list and does
    // not stay behind to be taken for the next source's.
    if (doc_.m_bConnected == 1 || doc_.ConnectionWasLost()) return OnDisconnect();
    return true;
}

bool ConnectWorkflow::SettleOpenTransaction() {
    if (!doc_.TransactionOpen()) return true;
    const OpenTransactionChoice choice =
        prompts_.AskOpenTransaction(kTransactionOpenQuestion, kApplicationTitle);
    if (choice == OpenTransactionChoice::Cancel) return false;
    const bool commit = choice == OpenTransactionChoice::Commit;
    try {
        doc_.EndTransaction(commit);
    } catch (const ado::DataAccessError& error) {
        // The work is not known to be kept: the session stays for the user to see to it.
        frame_.AppendInfo(error.Description().empty() ? error.Message() : error.Description());
        return false;
    }
    frame_.AppendInfo(commit ? kTransactionCommittedText : kTransactionRolledBackText);
    return true;
}

void ConnectWorkflow::OnNewConnection() {
    std::tm start = Now();
    if (!DisconnectBeforeConnect()) return;
    if (doc_.Connect() != 1) {
        if (doc_.LastConnectOpenFailed()) ReportOpenFailure();
        return;
    }
    AnnounceConnection(start);
}

void ConnectWorkflow::AnnounceConnection(const std::tm& start) {
    // A name in another encoding (a path in a connection file written elsewhere) is shown with
    // its bad bytes replaced, not as nothing.
    std::string name;
    ado::AppendUtf8(name, doc_.m_strDataSource);
    std::string line = "Connected to : " + name + " at : " + FormatClockTime(start);
    frame_.SetStatusText(line);
    frame_.SetTitle("Connected to : " + name + " - TARVOLENT");
    frame_.AppendInfo("\r\n\r\n" + line);
    frame_.FillTableTree();
    frame_.LoadMappedQueryList(doc_.m_strConnection);
}

void ConnectWorkflow::ReportOpenFailure() {
    frame_.SetStatusText(kErrorConnectingText);
    frame_.AppendInfo(doc_.LastOpenError());
}

bool ConnectWorkflow::OnDisconnect() {
    std::tm start = Now();
    kept_ = !SettleOpenTransaction();
    if (kept_) return false;
    // A session whose connection was lost still has its history to save.
    if ((doc_.m_bConnected == 1 || doc_.ConnectionWasLost()) && frame_.HistoryChanged() == 1 &&
        frame_.AutoSave() == 1)
        frame_.SaveHistory();
    frame_.SetHistoryChanged(0);
    frame_.SetStatusText(kDisconnectedText);
    frame_.AppendInfo(std::string("\r\n") + kDisconnectedText + " at " + FormatClockTime(start));
    frame_.SetTitle(kNotConnectedTitle);
    frame_.SetCurrentListFile("NULL");
    frame_.ClearHistoryList();
    frame_.ClearSqlEditor();
    frame_.ClearResultLists();
    frame_.ClearTableTree();
    try {
        doc_.Disconnect();
    } catch (const ado::DataAccessError& error) {
        // The provider refused to close: the window already shows the disconnected state;
        // say why the connection is still open instead of ending the program.
        frame_.AppendInfo(error.Description().empty() ? error.Message() : error.Description());
    }
    return true;
}

void ConnectWorkflow::ReportConnectionLost(ado::ConnectionLoss loss) {
    // None: the program itself closed the link, past the deadline of a Stop.
    frame_.AppendInfo(loss == ado::ConnectionLoss::None ? kConnectionLostText
                                                        : kConnectionGoneText);
    if (loss == ado::ConnectionLoss::Transaction) frame_.AppendInfo(kTransactionGoneText);
    if (loss == ado::ConnectionLoss::Commit) frame_.AppendInfo(kCommitUnknownText);
    frame_.SetTitle(kNotConnectedTitle);
}

int ConnectWorkflow::ConnectWith(const std::string& connection, const std::tm& start,
                                 const platform::SecretText& passwordOfString) {
    if (!DisconnectBeforeConnect()) return 0;
    if (doc_.ConnectTo(connection, passwordOfString) != 1) {
        if (doc_.LastConnectOpenFailed()) ReportOpenFailure();
        return 0;
    }
    AnnounceConnection(start);
    return 1;
}

void ConnectWorkflow::OnQuickDsn() {
    std::tm start = Now();
    QuickDsnAnswer answer;
    if (!prompts_.ShowQuickDsnDialog(answer)) return;
    std::string path;
    if (!prompts_.AskSavePath(kConnectionFileFilter, kConnectionFileExtension, kQuickDsnDefaultName,
                              path))
        return;
    path = WithDefaultExtension(path, kConnectionFileExtension);
    if (!WriteConnectionFileText(path, QuickDsnFileText(answer))) {
        prompts_.ShowMessage(kFileOpenErrorText, kApplicationTitle);
        return;
    }
    if (answer.connectAfterSave != 1) return;
    // The password goes to the open beside the string, so that the string the session keeps
    // does not hold it.
    ConnectWith(answer.connectionString, start, answer.password);
    answer.password.Wipe();
}
