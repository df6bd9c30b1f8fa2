// Scripted answers for the connect prompts and a frame that records what it was told.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "session/brindlex_doc.h"
#include "session/connect_prompts.h"
#include "session/connect_workflow.h"

namespace connect_test {

// Each prompt answers from its queue (an empty optional or an empty queue is Cancel) and logs
// the call, with whether the session was connected at that moment.
class ScriptedPrompts : public ConnectPrompts {
  public:
    // The document is borrowed, not owned, and must outlive this object, because Log() reads it on
    // each prompt. With the default nullptr the log lines never carry "(connected)".
    explicit ScriptedPrompts(const CBrindlexDoc* doc = nullptr) : doc_(doc) {}

    // In the optional queues a nullopt takes up a turn like a real answer, so a test can place a
    // Cancel between two answers: {nullopt, A} gives Cancel on the first call and A on the second.
    std::deque<std::optional<ConnectionDescription>> connectAnswers;
    std::deque<std::optional<std::pair<std::string, std::string>>> passwordAnswers;
    std::deque<std::optional<QuickDsnAnswer>> quickDsnAnswers;
    std::deque<std::optional<std::string>> savePaths;
    // An empty queue answers Cancel.
    std::deque<OpenTransactionChoice> transactionAnswers;

    // One line per prompt, in call order. The busy calls are not logged here but counted in the
    // two fields below.
    std::vector<std::string> log;
    // Goes up and down with BeginBusy() and EndBusy(), so a value of 0 after a call means the two
    // were balanced. busyCount never goes down and tells whether a busy phase was started at all.
    int busyDepth = 0;
    int busyCount = 0;
    // The arguments of the latest AskSavePath() call. The log holds just "save-dialog" for it, so
    // tests check the arguments here.
    std::string lastFilter, lastExtension, lastDefaultName;

    bool ShowConnectDialog(ConnectionDescription& description) override {
        Log("connect-dialog");
        return Take(connectAnswers, description);
    }
    // The queued pair is the user id, then the password. It is taken into a local first, so a
    // Cancel leaves both of the caller's arguments as they were.
    bool ShowUserPasswordPrompt(std::string& userId, platform::SecretText& password) override {
        Log("password-prompt");
        std::pair<std::string, std::string> answer;
        if (!Take(passwordAnswers, answer)) return false;
        userId = answer.first;
        password = answer.second;
        return true;
    }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        Log("message:" + text + "|" + caption);
    }
    bool ShowQuickDsnDialog(QuickDsnAnswer& answer) override {
        Log("quick-dsn-dialog");
        return Take(quickDsnAnswers, answer);
    }
    // The arguments are stored before the answer is taken, so they can be checked after a Cancel
    // too.
    bool AskSavePath(const std::string& filter, const std::string& defaultExtension,
                     const std::string& defaultName, std::string& path) override {
        Log("save-dialog");
        lastFilter = filter;
        lastExtension = defaultExtension;
        lastDefaultName = defaultName;
        return Take(savePaths, path);
    }
    // Needs no optional, unlike the other prompts, because Cancel is itself one of the choices.
    OpenTransactionChoice AskOpenTransaction(const std::string& text,
                                             const std::string& caption) override {
        Log("transaction-question:" + text + "|" + caption);
        if (transactionAnswers.empty()) return OpenTransactionChoice::Cancel;
        const OpenTransactionChoice answer = transactionAnswers.front();
        transactionAnswers.pop_front();
        return answer;
    }
    void BeginBusy() override {
        ++busyDepth;
        ++busyCount;
    }
    void EndBusy() override { --busyDepth; }

  private:
    // The connected state is read at the moment of the call, so the suffix proves an order of
    // steps: a plain "connect-dialog" means the session was already closed when the dialog came
    // up, "connect-dialog (connected)" that it was still open.
    void Log(const std::string& what) {
        log.push_back(doc_ && doc_->m_bConnected == 1 ? what + " (connected)" : what);
    }
    // Hands out the front answer and returns true, or returns false for Cancel and leaves out
    // untouched.
    template <class T>
    static bool Take(std::deque<std::optional<T>>& queue, T& out) {
        if (queue.empty()) return false;
        // Moved out before the pop, which destroys the front element. The pop comes before the
        // test for nullopt, so that a Cancel is used up as well and does not answer the next call
        // again.
        std::optional<T> answer = std::move(queue.front());
        queue.pop_front();
        if (!answer) return false;
        out = std::move(*answer);
        return true;
    }

    const CBrindlexDoc* doc_;
};

// Records every call as one line, in order.
class RecordingFrame : public ConnectFrame {
  public:
    // The getters and SetHistoryChanged() add no line here; they work on the plain fields below.
    std::vector<std::string> events;
    // Set by the test and handed back by AutoSave(). historyChanged can be set by the test too,
    // but SetHistoryChanged() overwrites it.
    int autoSave = 0;
    int historyChanged = 0;
    // The four letters NULL as text, not a null pointer. It stays until SetCurrentListFile() is
    // called.
    std::string currentListFile = "NULL";

    void SetStatusText(const std::string& text) override { events.push_back("status:" + text); }
    void AppendInfo(const std::string& line) override { events.push_back("info:" + line); }
    void SetTitle(const std::string& title) override { events.push_back("title:" + title); }
    void FillTableTree() override { events.push_back("fill-tree"); }
    void ClearTableTree() override { events.push_back("clear-tree"); }
    void LoadMappedQueryList(const std::string& connection) override {
        events.push_back("load-list:" + connection);
    }
    void SaveHistory() override { events.push_back("save-history"); }
    void ClearHistoryList() override { events.push_back("clear-history"); }
    void ClearSqlEditor() override { events.push_back("clear-editor"); }
    void ClearResultLists() override { events.push_back("clear-lists"); }
    int AutoSave() const override { return autoSave; }
    int HistoryChanged() const override { return historyChanged; }
    void SetHistoryChanged(int changed) override { historyChanged = changed; }
    void SetCurrentListFile(const std::string& path) override {
        currentListFile = path;
        events.push_back("list-file:" + path);
    }
};

// 13:05:09 local time.
inline std::tm FixedTime(int hour = 13, int minute = 5, int second = 9) {
    // Value-initialised, so the fields not set below, such as the day of the week, stay 0 and do
    // not follow from the date. tm_year counts from 1900 and tm_mon from 0, so 11 is the twelfth
    // month.
    std::tm time{};
    time.tm_year = 126;
    time.tm_mon = 11;
    time.tm_mday = 22;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

// The answer of a user who picked a provider. dsnName keeps its default, as kind says which of the
// names counts.
inline ConnectionDescription ProviderChoice(const std::string& provider,
                                            const std::string& dataSource,
                                            const std::string& user = "",
                                            const std::string& password = "") {
    ConnectionDescription description;
    description.kind = ConnectionKind::Provider;
    description.providerName = provider;
    description.dataSource = dataSource;
    description.userId = user;
    description.password = password;
    return description;
}

// The counterpart for a DSN, with providerName and dataSource left at their defaults. An empty dsn
// is allowed and serves to test how the session refuses it.
inline ConnectionDescription DsnChoice(const std::string& dsn, const std::string& user = "",
                                       const std::string& password = "") {
    ConnectionDescription description;
    description.kind = ConnectionKind::Dsn;
    description.dsnName = dsn;
    description.userId = user;
    description.password = password;
    return description;
}

}  // namespace connect_test
