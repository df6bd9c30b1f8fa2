// What the main window does around a connect and a disconnect: status text, the "Connected
// to : " lines, the title, the table tree and the history. The window implements
// ConnectFrame; its command handlers call the ConnectWorkflow operations.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "ado/ado.h"
#include "files/query_list.h"
#include "platform/secret_text.h"
#include "text/strings.h"

class CBrindlexDoc;
class ConnectPrompts;

// Message 32787 and 32789 of the string table.
inline constexpr const char* kDisconnectedText = text::messages::kDisconnected;
inline constexpr const char* kFileOpenErrorText = text::messages::kOpenFileError;
// Caption of the message boxes shown by message number.
using text::kApplicationTitle;
using text::main_window::kNotConnectedTitle;
inline constexpr char kErrorConnectingText[] = "Error connecting";
// The save-as dialog of Quick DSN.
inline constexpr char kConnectionFileFilter[] =
    "Connection Files (*.cnn)|*.cnn|All Files (*.*)|*.*||";
inline constexpr char kConnectionFileExtension[] = "CNN";
inline constexpr const char* kQuickDsnDefaultName = kLastQueryDefaultName;
// What the extended information box says once when a statement found the connection lost.
inline constexpr char kConnectionGoneText[] =
    "The connection to the data source was lost: connect again to go on.";
inline constexpr char kTransactionGoneText[] =
    "The transaction that was open is gone: the server kept none of its work.";
inline constexpr char kCommitUnknownText[] =
    "The connection was lost while the transaction was being committed: whether its work was "
    "kept is not known.";

// The open transaction: the status bar's note after a statement left one open, the question
// before the session ends, and what the information box says of its end.
inline constexpr char kTransactionOpenNote[] = "A transaction is open";
inline constexpr char kTransactionOpenQuestion[] =
    "A transaction is open: its work is kept only if it is committed.\n\n"
    "Commit it, roll it back, or cancel and keep the connection?";
inline constexpr char kCommitChoiceText[] = "&Commit";
inline constexpr char kRollBackChoiceText[] = "&Roll back";
inline constexpr char kTransactionCommittedText[] = "Transaction committed";
inline constexpr char kTransactionRolledBackText[] = "Transaction rolled back";
// `status` after the note that a transaction is open, first where a narrow pane still shows
// it: "A transaction is open - Query completed".
std::string WithOpenTransactionNote(const std::string& status);

// The main window as the connect workflow sees it.
class ConnectFrame {
  public:
    virtual ~ConnectFrame() = default;
    virtual void SetStatusText(const std::string& text) = 0;
    // Adds "\r\n" and the line to the extended information box.
    virtual void AppendInfo(const std::string& line) = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual void FillTableTree() = 0;
    // The tree keeps only its root "Database Tables".
    virtual void ClearTableTree() = 0;
    // Loads the query list mapped to the connection string when autoLoad is on.
    virtual void LoadMappedQueryList(const std::string& connection) = 0;
    // Writes the history to currentListFile, or asks where when that is "NULL".
    virtual void SaveHistory() = 0;
    // Removes every entry of the history list 1006.
    virtual void ClearHistoryList() = 0;
    // m_strSql = "" and the editor refreshed from it.
    virtual void ClearSqlEditor() = 0;
    // Removes all rows of the result list 1002 and of the table information list 1025.
    virtual void ClearResultLists() = 0;

    virtual int AutoSave() const = 0;
    virtual int HistoryChanged() const = 0;
    virtual void SetHistoryChanged(int changed) = 0;
    virtual void SetCurrentListFile(const std::string& path) = 0;
};

// The local time as a broken-down time; tests put a fixed one in.
using LocalClock = std::function<std::tm()>;
// platform::NowSeconds() as local time.
std::tm CurrentLocalTime();
// "%I:%M:%S": 13:05:09 gives 01:05:09.
std::string FormatClockTime(const std::tm& time);

class ConnectWorkflow {
  public:
    ConnectWorkflow(CBrindlexDoc& doc, ConnectFrame& frame, ConnectPrompts& prompts,
                    LocalClock clock = CurrentLocalTime);

    // Command 32774 and the New dialog's first choice. While connected, the disconnect steps
    // run first, as they do before every connect below.
    void OnNewConnection();
    // After a successful connect, with the start time of the command that connected.
    void AnnounceConnection(const std::tm& start);
    // Command 32780 and the window's close. With a transaction open it asks first; false when
    // the user kept the session (or the transaction could not be ended), which then stays
    // as it was.
    bool OnDisconnect();
    // True when the last OnDisconnect kept the session (see OnDisconnect).
    bool SessionKept() const { return kept_; }
    // A statement found the connection lost (the session is no longer connected): the
    // extended information box says so and what went with it (`loss` None: the link was
    // closed past the deadline of a Stop), and the title says "not connected". The history, the
    // editor and the tree stay until Disconnect or the next Connect runs the disconnect steps.
    void ReportConnectionLost(ado::ConnectionLoss loss);
    // Command 32797.
    void OnQuickDsn();
    // Connects with a connection string from elsewhere (a connection file, Quick DSN) through
    // the user ID and password prompt, and announces it with `start`; 1 on success. A password
    // that came with the string applies when the prompt gives none.
    int ConnectWith(const std::string& connection, const std::tm& start,
                    const platform::SecretText& passwordOfString = platform::SecretText());

    std::tm Now() const { return clock_(); }

  private:
    // While a session is open: OnDisconnect, before a new connection is asked for; false
    // when the session stays, and nothing is connected.
    bool DisconnectBeforeConnect();
    // With a transaction open: the question, and the commit or rollback chosen; false for
    // Cancel or a failed end (told in the information box).
    bool SettleOpenTransaction();
    // A failed open is told in status pane 0 and the extended information box.
    void ReportOpenFailure();

    CBrindlexDoc& doc_;
    ConnectFrame& frame_;
    ConnectPrompts& prompts_;
    LocalClock clock_;
    bool kept_ = false;
};
