// What the SQL file tests watch a run through: the statements as the database received them,
// the report lines, the tree refreshes and the messages, recorded in order.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "authoring/sql_file_runner.h"
#include "query/query_runner.h"
#include "session/brindlex_doc.h"

namespace authoring_test {

// A presentation that keeps the rows of the last result, as the window's list does.
class KeptRows final : public CPresentation {
  public:
    void Start() override { rows.clear(); }
    void Column(int, const std::string&) override {}
    void EndHeader() override {}
    void RowStart(int) override { rows.emplace_back(); }
    void Cell(int, int, const std::string& text) override { rows.back().push_back(text); }
    void RowEnd() override {}
    void Finish() override {}
    std::vector<std::vector<std::string>> rows;
};

// Runs each statement with the real query runner on `doc`'s connection.
class RecordingSqlFileTarget final : public authoring::ISqlFileTarget {
  public:
    explicit RecordingSqlFileTarget(CBrindlexDoc& doc) : doc_(doc), runner_(doc) {}
    int RunStatement(const std::string& statement) override {
        statements.push_back(statement);
        events.push_back("run");
        return runner_.RunQuery(statement, presentation, nullptr);
    }
    void Report(const std::string& line) override {
        reports.push_back(line);
        events.push_back(line);
    }
    void RefreshTables() override { events.push_back("refresh"); }
    void ShowMessage(int id) override { events.push_back("message " + std::to_string(id)); }
    void Progress(std::uint64_t done, std::uint64_t total) override {
        lastDone = done;
        lastTotal = total;
    }

    // A statement that counts as stopped by the user when it fails.
    bool StatementStopped() override { return !statements.empty() && statements.back() == stopAt; }
    bool ConnectionLost() override { return runner_.LostConnection(); }
    // The run counts as stopped by the user from the statement `runStoppedAt` on.
    bool RunStopped() override {
        return !runStoppedAt.empty() &&
               std::find(statements.begin(), statements.end(), runStoppedAt) != statements.end();
    }

    sql::Dialect Dialect() override { return doc_.SqlDialect(); }
    bool TakesCopyData() override {
        return doc_.m_pConnection && doc_.m_pConnection->TakesCopyData();
    }
    int RunCopyStatement(const std::string& statement,
                         std::shared_ptr<ado::CopyInSource> data) override {
        doc_.m_pConnection->SetCopyInSource(std::move(data));
        return RunStatement(statement);
    }

    std::string stopAt;
    std::string runStoppedAt;
    std::vector<std::string> statements;
    std::vector<std::string> reports;
    std::vector<std::string> events;
    std::uint64_t lastDone = 0, lastTotal = 0;
    KeptRows presentation;

  private:
    CBrindlexDoc& doc_;
    CQueryRunner runner_;
};

// Each result onto the one list of rows, as the window's list takes one result after another.
class OntoKeptRows final : public CPresentation {
  public:
    explicit OntoKeptRows(KeptRows& rows) : rows_(rows) {}
    void Start() override { rows_.Start(); }
    void Column(int index, const std::string& name) override { rows_.Column(index, name); }
    void EndHeader() override { rows_.EndHeader(); }
    void RowStart(int row) override { rows_.RowStart(row); }
    void Cell(int row, int column, const std::string& text) override {
        rows_.Cell(row, column, text);
    }
    void RowEnd() override { rows_.RowEnd(); }
    void Finish() override { rows_.Finish(); }

  private:
    KeptRows& rows_;
};

// The window's side of a run on the worker, recorded in order.
class WorkerRecordingTarget final : public authoring::ISqlFileTarget {
  public:
    explicit WorkerRecordingTarget(CBrindlexDoc& doc) : doc_(doc) {}
    int RunStatement(const std::string&) override {
        events.push_back("a statement on the window's thread");
        return -1;
    }
    void Report(const std::string& line) override {
        reports.push_back(line);
        events.push_back(line);
    }
    void RefreshTables() override { events.push_back("refresh"); }
    void ShowMessage(int id) override { events.push_back("message " + std::to_string(id)); }
    void Progress(std::uint64_t done, std::uint64_t total) override {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        lastTotal = total;
    }
    sql::Dialect Dialect() override { return doc_.SqlDialect(); }
    bool TakesCopyData() override {
        return doc_.m_pConnection && doc_.m_pConnection->TakesCopyData();
    }
    std::unique_ptr<CPresentation> ResultPresentation(const std::string& statement) override {
        if (!statement.empty()) presented.push_back(statement);
        return std::make_unique<OntoKeptRows>(presentation);
    }
    void ResultShown(bool headerReached) override {
        ++shown;
        headers += headerReached ? 1 : 0;
    }
    bool ShowsErrors() override { return showErrors; }
    void ShowError(const std::string& text, const std::string&) override {
        events.push_back("box");
        boxes.push_back(text);
    }
    void Lost(ado::ConnectionLoss) override { events.push_back("lost"); }
    void KeepColumns(std::vector<ColumnDesc> kept) override {
        columns.clear();
        for (const ColumnDesc& c : kept) columns.push_back(c.name + " " + c.type + " " + c.size);
    }

    bool showErrors = false;
    // The columns of the last result whose header was complete: name, type and size.
    std::vector<std::string> columns;
    std::vector<std::string> reports;
    std::vector<std::string> events;
    std::vector<std::string> boxes;
    int shown = 0;
    int headers = 0;
    std::vector<std::string> presented;
    std::uint64_t lastDone = 0, lastTotal = 0;
    KeptRows presentation;

  private:
    CBrindlexDoc& doc_;
};

}  // namespace authoring_test
