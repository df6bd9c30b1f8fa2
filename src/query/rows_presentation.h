// Presentations that keep the rows of a result as values (CResultRows): for the TEXT and FILE
// devices, whose texts cannot be read back as values, beside the real presentation.
#pragma once

#include <string>
#include <vector>

#include "query/presentation.h"
#include "query/result_rows.h"

// Keeps the rows of the result in `rows`, with their values.
class CRowsPresentation final : public CPresentation {
  public:
    explicit CRowsPresentation(CResultRows& rows) : rows_(rows) {}
    void Start() override;
    void Column(int index, const std::string& name) override;
    void EndHeader() override;
    void RowStart(int row) override;
    void Cell(int row, int column, const std::string& text) override;
    void RowEnd() override {}
    void Finish() override {}
    bool KeepsValues() const override { return true; }
    void WholeCell(int row, int column, const std::string& whole) override;
    void NullCell(int row, int column) override;

    // True once a run reached the end of its header here.
    bool HeaderDone() const { return headerDone_; }

  private:
    CResultRows& rows_;
    std::vector<std::string> names_;
    bool headerDone_ = false;
};

// Hands every step to `first`, then to `second`.
class CTeePresentation final : public CPresentation {
  public:
    CTeePresentation(CPresentation& first, CPresentation& second)
        : first_(first), second_(second) {}
    void Start() override;
    void Column(int index, const std::string& name) override;
    void EndHeader() override;
    void RowStart(int row) override;
    void Cell(int row, int column, const std::string& text) override;
    void RowEnd() override;
    void Finish() override;
    void ShowRowsSoFar() override;
    bool KeepsValues() const override;
    void WholeCell(int row, int column, const std::string& whole) override;
    void NullCell(int row, int column) override;

  private:
    CPresentation& first_;
    CPresentation& second_;
};
