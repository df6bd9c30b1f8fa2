/*
 * Turns the callbacks of a run into value rows, or passes them on to two presentations. Column
 * names are gathered between Start and EndHeader, because the row store is given its column count
 * in one call; rows and cells that follow go straight to the store. The tee holds only references,
 * so both targets must outlive it, and at each step the first target is done before the second
 * begins.
 */
#include "query/rows_presentation.h"

void CRowsPresentation::Start() {
    rows_.Reset(0);
    names_.clear();
    // Stays false when a run stops before EndHeader, which tells such a run from one that gave a
    // header but no rows.
    headerDone_ = false;
}

void CRowsPresentation::Column(int index, const std::string& name) {
    if (index < 0) return;
    // Columns may come in any order: index 2 first makes three names, with 0 and 1 empty until
    // theirs arrive.
    if (static_cast<std::size_t>(index) >= names_.size()) names_.resize(index + 1);
    names_[static_cast<std::size_t>(index)] = name;
}

void CRowsPresentation::EndHeader() {
    rows_.Reset(static_cast<long>(names_.size()));
    for (std::size_t i = 0; i < names_.size(); ++i) rows_.SetName(static_cast<long>(i), names_[i]);
    headerDone_ = true;
}

void CRowsPresentation::RowStart(int /*row*/) { rows_.StartRow(); }

void CRowsPresentation::Cell(int /*row*/, int column, const std::string& text) {
    rows_.AddCell(column, text);
}

void CRowsPresentation::WholeCell(int /*row*/, int column, const std::string& whole) {
    rows_.AddWhole(column, whole);
}

void CRowsPresentation::NullCell(int /*row*/, int column) { rows_.MarkNull(column); }

void CTeePresentation::Start() {
    first_.Start();
    second_.Start();
}

void CTeePresentation::Column(int index, const std::string& name) {
    first_.Column(index, name);
    second_.Column(index, name);
}

void CTeePresentation::EndHeader() {
    first_.EndHeader();
    second_.EndHeader();
}

void CTeePresentation::RowStart(int row) {
    first_.RowStart(row);
    second_.RowStart(row);
}

void CTeePresentation::Cell(int row, int column, const std::string& text) {
    first_.Cell(row, column, text);
    second_.Cell(row, column, text);
}

void CTeePresentation::RowEnd() {
    first_.RowEnd();
    second_.RowEnd();
}

void CTeePresentation::Finish() {
    first_.Finish();
    second_.Finish();
}

void CTeePresentation::ShowRowsSoFar() {
    first_.ShowRowsSoFar();
    second_.ShowRowsSoFar();
}

bool CTeePresentation::KeepsValues() const { return first_.KeepsValues() || second_.KeepsValues(); }

void CTeePresentation::WholeCell(int row, int column, const std::string& whole) {
    first_.WholeCell(row, column, whole);
    second_.WholeCell(row, column, whole);
}

void CTeePresentation::NullCell(int row, int column) {
    first_.NullCell(row, column);
    second_.NullCell(row, column);
}
