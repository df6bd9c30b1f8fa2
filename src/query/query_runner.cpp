#include "query/query_runner.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>

#include "query/cell_text.h"
#include "query/execute_report.h"
#include "query/result_presentations.h"
#include "query/rows_presentation.h"
#include "query/server_words.h"

namespace {

// Nothing to run: the statement is empty or holds only blanks and line breaks.
bool IsBlank(const std::string& statement) {
    for (char c : statement) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v') {
            return false;
        }
    }
    return true;
}

// The file's own text ("cannot write /d/SQL.TXT: No space left on device") without the
// reason that std::system_error appends a second time.
std::string FileErrorText(const std::system_error& error) {
    std::string text = error.what();
    const std::string repeated = ": " + error.code().message();
    if (text.size() > repeated.size() &&
        text.compare(text.size() - repeated.size(), repeated.size(), repeated) == 0) {
        text.resize(text.size() - repeated.size());
    }
    return text;
}

}  // namespace

int CQueryRunner::RunQuery(const std::string& statement, CPresentation& presentation,
                           IErrorDisplay* errors) {
    stopped_ = false;
    lost_ = false;
    loss_ = ado::ConnectionLoss::None;
    errorPosition_ = -1;
    notices_.clear();
    moreRows_ = false;
    headerReached_ = false;
    const int rows = RunShowingErrors(statement, presentation, errors);
    return rows;
}

int CQueryRunner::RunShowingErrors(const std::string& statement, CPresentation& presentation,
                                   IErrorDisplay* errors) {
    try {
        if (watcher_ != nullptr) return RunWatched(statement, presentation);
        // Compared as unsigned, so a negative limit means no limit.
        const Limits limits{static_cast<std::uint32_t>(m_nMaxRecords),
                            static_cast<std::uint32_t>(m_nMaxDataLength),
                            presentation.KeepsValues()};
        std::vector<ColumnDesc> descs;
        bool headerDone = false;
        struct Keep {
            std::vector<ColumnDesc>& from;
            std::vector<ColumnDesc>& to;
            bool& done;
            bool& reached;
            ~Keep() {
                if (done) to = std::move(from);
                reached = done;
            }
        } keep{descs, m_pColumns, headerDone, headerReached_};
        if (IsBlank(statement)) return 0;
        ado::ConnectionLease lease = session_.LeaseConnection();
        return Run(*lease, statement, presentation, limits, descs, headerDone, moreRows_, notices_,
                   nullptr);
    } catch (const ado::DataAccessError& error) {
        // Whatever the code: a lost connection or a server error is a failure like a faulty
        // statement, never a success.
        loss_ = session_.NoteConnectionLoss();
        if (!stopped_) errorPosition_ = error.Diagnostics().position;
        if (errors != nullptr) {
            try {
                if (stopped_) {
                    // Told as a stop, in the provider's words, never as an error number.
                    errors->ShowError(lost_ ? kConnectionLostText : error.Description(),
                                      std::string(kTextQueryStopped));
                } else {
                    errors->ShowError(ErrorBoxText(error), error.Message());
                }
            } catch (...) {
                // A display that cannot show the box does not change the result.
            }
        }
        return -1;
    } catch (const std::system_error& error) {
        // The result file could not be written: the box names the file and the system's
        // reason, so the user does not look for a fault in the statement.
        if (errors != nullptr) {
            try {
                errors->ShowError(FileErrorText(error), kResultFileCaption);
            } catch (...) {
                // As above.
            }
        }
        return -1;
    } catch (...) {
        return -1;
    }
}

int CQueryRunner::RunQuery(const std::string& statement, const CResultTarget& target,
                           IErrorDisplay* errors) {
    switch (target.device) {
        case OutputDevice::List:
            if (target.list == nullptr) return -1;
            return RunQuery(statement, *target.list, errors);
        case OutputDevice::Text: {
            if (target.text == nullptr) return -1;
            CTextPresentation text(*target.text, target.showText);
            if (target.alsoTo == nullptr) return RunQuery(statement, text, errors);
            CTeePresentation both(text, *target.alsoTo);
            return RunQuery(statement, both, errors);
        }
        case OutputDevice::File: {
            CFilePresentation file(target.programDirectory, target.autoShowText, target.shell);
            if (target.alsoTo == nullptr) return RunQuery(statement, file, errors);
            CTeePresentation both(file, *target.alsoTo);
            return RunQuery(statement, both, errors);
        }
    }
    return -1;
}

namespace {

// On the worker: the steps go into a batch that is handed to the window's thread after the
// header, every few hundred rows or a short while, and at the end.
class CBatchingPresentation final : public CPresentation {
  public:
    explicit CBatchingPresentation(CWorkRun::Side& run) : run_(run), last_(Clock::now()) {}
    ~CBatchingPresentation() override { Hand(); }

    void Start() override { batch_.Start(); }
    void Column(int index, const std::string& name) override { batch_.Column(index, name); }
    void EndHeader() override {
        batch_.EndHeader();
        Hand();
    }
    void RowStart(int row) override { batch_.BeginRow(row); }
    void Cell(int /*row*/, int /*column*/, const std::string& text) override {
        batch_.AddCell(text);
    }
    void WholeCell(int row, int column, const std::string& whole) override {
        batch_.WholeCell(row, column, whole);
    }
    void NullCell(int row, int column) override { batch_.NullCell(row, column); }
    void RowEnd() override {
        batch_.EndRow();
        run_.CountRow();
        if (batch_.Rows() >= 512 || (batch_.Rows() % 16 == 0 && Clock::now() - last_ > kGap) ||
            batch_.Rows() == 1) {
            Hand();
        }
    }
    void Finish() override {
        batch_.Finish();
        Hand();
    }

  private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kGap{30};
    void Hand() {
        run_.Hand(batch_);
        last_ = Clock::now();
    }

    CWorkRun::Side& run_;
    CPresentationBatch batch_;
    Clock::time_point last_;
};

}  // namespace

int CQueryRunner::RunWatched(const std::string& statement, CPresentation& presentation) {
    if (IsBlank(statement)) return 0;
    const Limits limits{static_cast<std::uint32_t>(m_nMaxRecords),
                        static_cast<std::uint32_t>(m_nMaxDataLength), presentation.KeepsValues()};
    auto descs = std::make_shared<std::vector<ColumnDesc>>();
    auto headerDone = std::make_shared<bool>(false);
    auto notices = std::make_shared<std::vector<ado::ServerNotice>>();
    auto moreRows = std::make_shared<bool>(false);
    CWorkRun run(statement);
    run.SetPresentation(&presentation);
    // The work holds nothing of the runner's: past the deadline of a Stop it may go on alone.
    run.GiveUpAfterDeadline(kConnectionLostText);
    run.SetGivenUpWorkers(session_.GivenUpWorkers());
    run.Start(session_.LeaseConnection(), [statement, limits, descs, headerDone, moreRows, notices](
                                              CWorkRun::Side& self, ado::Connection& connection) {
        CBatchingPresentation batching(self);
        return Run(connection, statement, batching, limits, *descs, *headerDone, *moreRows,
                   *notices, &self);
    });
    watcher_->Watch(run);
    int rows;
    try {
        rows = run.Result();
    } catch (...) {
        // A given-up worker may still be filling the descriptions.
        if (!run.GivenUp() && *headerDone) m_pColumns = std::move(*descs);
        if (!run.GivenUp()) notices_ = std::move(*notices);
        headerReached_ = !run.GivenUp() && *headerDone;
        if (run.UserStopped()) stopped_ = true;
        if (run.LinkCut() || run.GivenUp()) {
            lost_ = true;
            session_.ConnectionLost();
        }
        throw;
    }
    if (*headerDone) m_pColumns = std::move(*descs);
    notices_ = std::move(*notices);
    headerReached_ = *headerDone;
    moreRows_ = *moreRows;
    return rows;
}

namespace {

// Takes what the server said while a statement ran, whether the statement succeeds or fails.
struct NoticesTaker {
    ado::Connection& connection;
    std::vector<ado::ServerNotice>& into;
    ~NoticesTaker() {
        try {
            into = connection.TakeNotices();
        } catch (...) {
            // Without memory for them the notices are left out.
        }
    }
};

}  // namespace

int CQueryRunner::Run(ado::Connection& connection, const std::string& statement,
                      CPresentation& presentation, Limits limits, std::vector<ColumnDesc>& descs,
                      bool& headerDone, bool& moreRows, std::vector<ado::ServerNotice>& notices,
                      CWorkRun::Side* run) {
    if (IsBlank(statement)) return 0;
    const NoticesTaker takeNotices{connection, notices};
    // A Stop that came before the statement started: it does not start.
    if (run != nullptr && run->StopRequested()) {
        throw ado::DataAccessError(ado::kErrUnspecified, kStoppedText);
    }

    long recordsAffected = 0;  // asked for, never read
    // The rows the limit lets through and one more, which ends the read.
    const std::size_t rowsWanted =
        limits.maxRecords < INT32_MAX ? std::size_t{limits.maxRecords} + 1 : 0;
    ado::RecordsetPtr recordset =
        connection.Execute(statement, &recordsAffected, ado::adCmdUnspecified, rowsWanted);
    return Present(recordset, presentation, limits, descs, headerDone, moreRows, run);
}

int CQueryRunner::RunSent(ado::Connection& connection, ado::StatementPipeline& pipeline,
                          CPresentation& presentation, Limits limits,
                          std::vector<ColumnDesc>& descs, bool& headerDone, bool& moreRows,
                          std::vector<ado::ServerNotice>& notices, CWorkRun::Side* run) {
    const NoticesTaker takeNotices{connection, notices};
    // Sent already: whatever a Stop says, the statement ran, and its result is told.
    ado::RecordsetPtr recordset = pipeline.TakeResult();
    return Present(recordset, presentation, limits, descs, headerDone, moreRows, run);
}

int CQueryRunner::Present(ado::RecordsetPtr& recordset, CPresentation& presentation, Limits limits,
                          std::vector<ColumnDesc>& descs, bool& headerDone, bool& moreRows,
                          CWorkRun::Side* run) {
    // The one silent outcome: the statement ran and returned no result set. Asked first, as
    // the failure that IsEOF raises for it costs more than most statements do.
    if (!recordset->IsOpen()) return 0;
    bool eof;
    try {
        eof = recordset->IsEOF();
    } catch (const ado::DataAccessError& error) {
        // The one silent outcome: the statement ran and returned no result set.
        if (error.Code() == ado::kErrObjectClosed && !recordset->IsOpen()) return 0;
        throw;
    }

    presentation.Start();

    ado::Fields fields = recordset->GetFields();
    const long count = fields.Count();
    std::vector<ado::Field> columns;
    descs.clear();
    columns.reserve(static_cast<std::size_t>(count));
    descs.reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
        ado::Field field = fields.Item(i);
        ColumnDesc desc;
        std::string name = field.Name();
        // Names are kept whole; only invalid UTF-8 is replaced.
        FitCellText(name, UINT32_MAX);
        desc.name = name;
        desc.type = GetTypeName(field.Type());
        desc.size = std::to_string(field.DefinedSize());
        descs.push_back(std::move(desc));
        columns.push_back(field);
        presentation.Column(static_cast<int>(i), name);
    }
    headerDone = true;
    presentation.EndHeader();

    const std::uint32_t maxRecords = limits.maxRecords;
    const std::uint32_t maxLength = limits.maxLength;
    std::uint32_t counter = 0;
    std::string cell;
    // The values behind a row's texts, handed on after its cells.
    std::vector<std::pair<int, std::string>> wholes;
    std::vector<int> nulls;
    std::size_t wholeCount = 0;
    while (!eof && counter < maxRecords) {
        const int row = static_cast<int>(counter);
        presentation.RowStart(row);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            cell.clear();
            columns[i].AppendText(cell);
            if (!limits.keepValues) {
                FitCellText(cell, maxLength);
                presentation.Cell(row, static_cast<int>(i), cell);
                continue;
            }
            const int column = static_cast<int>(i);
            if (cell == ado::kNullText && columns[i].Value().IsNull()) nulls.push_back(column);
            const bool zeroByte = cell.find('\0') != std::string::npos;
            const bool whole = zeroByte || cell.size() > maxLength;
            if (whole) {
                if (wholeCount == wholes.size()) wholes.emplace_back();
                wholes[wholeCount].first = column;
                wholes[wholeCount].second.assign(cell);
            }
            FitCellText(cell, maxLength);
            presentation.Cell(row, column, cell);
            if (whole) {
                std::string& value = wholes[wholeCount].second;
                RepairCellText(value);
                // Cut, or its zero bytes shown as symbols: the shown text is not the value.
                if (zeroByte || value.size() != cell.size()) ++wholeCount;
            }
        }
        for (std::size_t w = 0; w < wholeCount; ++w) {
            presentation.WholeCell(row, wholes[w].first, wholes[w].second);
        }
        for (int column : nulls) presentation.NullCell(row, column);
        wholeCount = 0;
        nulls.clear();
        presentation.RowEnd();
        ++counter;
        // A stop that came after the provider's own work: the rows read so far stay.
        if (run != nullptr && run->StopRequested()) {
            throw ado::DataAccessError(ado::kErrUnspecified, kStoppedText);
        }
        recordset->MoveNext();
        eof = recordset->IsEOF();
    }
    // Stopped at the limit with a row still to come.
    moreRows = !eof;

    presentation.Finish();
    recordset->Close();
    return counter > static_cast<std::uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(counter);
}
