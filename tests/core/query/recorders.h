// What the query tests watch a run through: the presentation steps, the error boxes and the
// shell's "open", recorded as they happen.
#pragma once

#include <string>
#include <vector>

#include "platform/shell.h"
#include "query/presentation.h"
#include "query/query_runner.h"

namespace query_test {

// Records the seven steps as lines: "start", "column 0 A", "header", "row 0", "cell 0 1 x",
// "end", "finish"; the cells also by row for direct comparison.
class RecordingPresentation final : public CPresentation {
  public:
    void Start() override {
        steps.push_back("start");
        columns.clear();
        rows.clear();
    }
    void Column(int index, const std::string& name) override {
        steps.push_back("column " + std::to_string(index) + " " + name);
        columns.push_back(name);
    }
    void EndHeader() override { steps.push_back("header"); }
    void RowStart(int row) override {
        steps.push_back("row " + std::to_string(row));
        rows.emplace_back();
    }
    void Cell(int row, int column, const std::string& text) override {
        steps.push_back("cell " + std::to_string(row) + " " + std::to_string(column) + " " + text);
        rows.back().push_back(text);
    }
    void RowEnd() override { steps.push_back("end"); }
    void Finish() override { steps.push_back("finish"); }
    // With keepValues set, the values behind the texts too: "whole 0 1 <text>", "null 0 1".
    bool KeepsValues() const override { return keepValues; }
    void WholeCell(int row, int column, const std::string& whole) override {
        steps.push_back("whole " + std::to_string(row) + " " + std::to_string(column) + " " +
                        whole);
    }
    void NullCell(int row, int column) override {
        steps.push_back("null " + std::to_string(row) + " " + std::to_string(column));
    }
    // The steps that start with `prefix`.
    std::vector<std::string> StepsOf(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const auto& step : steps) {
            if (step.rfind(prefix, 0) == 0) found.push_back(step);
        }
        return found;
    }

    bool keepValues = false;
    std::vector<std::string> steps;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

struct ShownError {
    std::string text;
    std::string caption;
};

class RecordingErrorDisplay final : public IErrorDisplay {
  public:
    void ShowError(const std::string& text, const std::string& caption) override {
        shown.push_back({text, caption});
    }
    std::vector<ShownError> shown;
};

class RecordingShell final : public IShell {
  public:
    void OpenFile(const std::string& path, const std::string& workingDirectory) override {
        opened.push_back(path + " in " + workingDirectory);
    }
    std::vector<std::string> opened;
};

// The text both the TEXT and FILE presentations build for a header and rows.
inline std::string ResultText(const std::vector<std::string>& header,
                              const std::vector<std::vector<std::string>>& rows) {
    std::string text;
    for (const auto& name : header) text += name + "\t";
    text += "\r\n" + std::string(146, '-') + "\r\n";
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) text += (i ? "\t" : "") + row[i];
        text += "\r\n";
    }
    return text;
}

}  // namespace query_test
