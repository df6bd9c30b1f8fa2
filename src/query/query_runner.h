// Runs one statement on the session's connection and presents its rows within the record
// and value-length limits.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "ado/connection_lease.h"
#include "query/background_run.h"
#include "query/output_device.h"
#include "query/presentation.h"
#include "query/text_blocks.h"
#include "query/type_names.h"

class IShell;

// One column of the last result that reached its header.
struct ColumnDesc {
    std::string name;
    std::string type;  // GetTypeName of the column's data type
    std::string size;  // defined size in decimal
};

// How a failing statement is told to the user: a message box with the error's description as
// text and its message as caption, information icon, owned by no window.
class IErrorDisplay {
  public:
    virtual ~IErrorDisplay() = default;
    virtual void ShowError(const std::string& text, const std::string& caption) = 0;
};

// Where a run's result goes, as the view's settings choose it.
struct CResultTarget {
    OutputDevice device = OutputDevice::List;
    // LIST: the window's result list.
    CPresentation* list = nullptr;
    // TEXT: the view's result text, and how to show it emptied at once.
    CTextBlocks* text = nullptr;
    std::function<void()> showText;
    // FILE: where SQL.TXT goes, whether to open it afterwards, and through what.
    std::string programDirectory;
    int autoShowText = 0;
    IShell* shell = nullptr;
    // TEXT and FILE: also gets every step, when given (the rows kept as values, for Export).
    CPresentation* alsoTo = nullptr;
};

// The caption of the box that says why the result file could not be written.
inline constexpr const char* kResultFileCaption = "Result file not written";

class CQueryRunner {
  public:
    explicit CQueryRunner(IConnectionSource& session) : session_(session) {}

    // N > 0: N rows presented. 0: an empty statement (nothing runs), a statement without
    // result set, a result without rows, or a record limit of 0. -1: the statement failed, or
    // the result could not be presented; with `errors` given, a data-access failure is shown
    // there once, and so is a result file that could not be written (its path and the
    // system's reason).
    int RunQuery(const std::string& statement, CPresentation& presentation, IErrorDisplay* errors);
    // The same, presenting where `target` says.
    int RunQuery(const std::string& statement, const CResultTarget& target, IErrorDisplay* errors);

    int GetColumnCount() const { return static_cast<int>(m_pColumns.size()); }
    const std::vector<ColumnDesc>& GetColumnDescs() const { return m_pColumns; }
    // Both limits are taken as unsigned: a negative number means no limit.
    void SetMaxRecords(int n) { m_nMaxRecords = n; }
    void SetMaxDataLength(int n) { m_nMaxDataLength = n; }

    // With a watcher, each statement runs on a worker thread while the watcher keeps the
    // window alive; without one it runs on the calling thread.
    void SetWatcher(IWorkWatcher* watcher) { watcher_ = watcher; }
    // True when the last RunQuery returned -1 after the user asked it to stop.
    bool WasStopped() const { return stopped_; }
    // True when the last RunQuery lost the connection: stopped past its deadline (the link
    // was closed, see kConnectionLostText), or failed because the link to the server was gone.
    // The session no longer counts as connected.
    bool LostConnection() const { return lost_ || loss_ != ado::ConnectionLoss::None; }
    // What went with a link that the server side lost; None for one that the deadline cut.
    ado::ConnectionLoss Loss() const { return loss_; }
    // What the server said beside the last statement's results (NOTICE, WARNING), in order.
    const std::vector<ado::ServerNotice>& Notices() const { return notices_; }
    // Where in the last statement it failed: a character offset from 0, or -1 (no place
    // named, no failure, or a stop).
    long ErrorPosition() const { return errorPosition_; }
    // True when the last run stopped at the record limit with more rows to come: the runner
    // reads one row past the last it presents, and that row was there.
    bool MoreRowsExist() const { return moreRows_; }
    // True when the last run reached the end of its header: the result on show is its own.
    bool HeaderReached() const { return headerReached_; }

    int m_nMaxRecords = 70;
    int m_nMaxDataLength = 40;

    // What one run reads, whichever thread runs it.
    struct Limits {
        std::uint32_t maxRecords;
        std::uint32_t maxLength;
        // The presentation keeps the values behind its texts (CPresentation::KeepsValues).
        bool keepValues;
    };
    // The limits as the next run reads them (negative numbers as unsigned: no limit), for a
    // presentation that keeps the values behind its texts or not.
    Limits CurrentLimits(bool keepValues) const {
        return {static_cast<std::uint32_t>(m_nMaxRecords),
                static_cast<std::uint32_t>(m_nMaxDataLength), keepValues};
    }
    // The columns of a result that work of its own presented (an SQL file run on the worker).
    void KeepColumns(std::vector<ColumnDesc> columns) { m_pColumns = std::move(columns); }

    // Runs `statement` on `connection` (the thread that holds its lease) and presents it: the
    // rows within `limits`, `descs` filled and `headerDone` set once the header is complete,
    // `moreRows` whether the record limit left rows unread, `notices` what the server said
    // beside it. `run`, when given, is asked whether to stop after each row and counts the
    // rows. Raises the provider's failure.
    static int Run(ado::Connection& connection, const std::string& statement,
                   CPresentation& presentation, Limits limits, std::vector<ColumnDesc>& descs,
                   bool& headerDone, bool& moreRows, std::vector<ado::ServerNotice>& notices,
                   CWorkRun::Side* run);
    // The same for the oldest statement sent ahead on `pipeline` (of `connection`): its result
    // is taken and presented as Run presents one.
    static int RunSent(ado::Connection& connection, ado::StatementPipeline& pipeline,
                       CPresentation& presentation, Limits limits, std::vector<ColumnDesc>& descs,
                       bool& headerDone, bool& moreRows, std::vector<ado::ServerNotice>& notices,
                       CWorkRun::Side* run);

  private:
    // Presents the rows of `recordset` (see Run).
    static int Present(ado::RecordsetPtr& recordset, CPresentation& presentation, Limits limits,
                       std::vector<ColumnDesc>& descs, bool& headerDone, bool& moreRows,
                       CWorkRun::Side* run);
    int RunShowingErrors(const std::string& statement, CPresentation& presentation,
                         IErrorDisplay* errors);
    int RunWatched(const std::string& statement, CPresentation& presentation);

    IConnectionSource& session_;
    std::vector<ColumnDesc> m_pColumns;
    IWorkWatcher* watcher_ = nullptr;
    bool stopped_ = false;
    bool lost_ = false;
    ado::ConnectionLoss loss_ = ado::ConnectionLoss::None;
    long errorPosition_ = -1;
    std::vector<ado::ServerNotice> notices_;
    bool moreRows_ = false;
    bool headerReached_ = false;
};
