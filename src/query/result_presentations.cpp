/*
 * Two presentations emit the same tab-separated layout, one appending to a text held in memory,
 * the other streaming to a file. Both expect Start, then a Column per name and EndHeader, then
 * RowStart, the cells and RowEnd for each row. RowStart and Cell share firstCell_, which puts tabs
 * only between cells. In the file variant a failed open, write or commit leaves through Check as
 * an exception, and Finish must come last because it alone commits.
 */
#include "query/result_presentations.h"

#include <system_error>

#include "platform/shell.h"

namespace {

const std::string kSeparatorLine = std::string(kSeparatorLength, '-') + "\r\n";

}  // namespace

// ---- TEXT -----------------------------------------------------------------------------

void CTextPresentation::Start() {
    result_.clear();
    if (showEmptied_) showEmptied_();
}

void CTextPresentation::Column(int /*index*/, const std::string& name) {
    result_ += name;
    result_ += '\t';
}

void CTextPresentation::EndHeader() {
    result_ += "\r\n";
    result_ += kSeparatorLine;
}

void CTextPresentation::RowStart(int /*row*/) { firstCell_ = true; }

void CTextPresentation::Cell(int /*row*/, int /*column*/, const std::string& text) {
    // The tab goes before a cell, not after it, so no column count is needed: "a" then "b" gives
    // "a\tb".
    if (!firstCell_) result_ += '\t';
    firstCell_ = false;
    result_ += text;
}

void CTextPresentation::RowEnd() { result_ += "\r\n"; }

// ---- FILE -----------------------------------------------------------------------------

CFilePresentation::CFilePresentation(std::string programDirectory, int autoShowText, IShell* shell)
    : directory_(std::move(programDirectory)),
      path_(directory_ + "/SQL.TXT"),
      autoShowText_(autoShowText),
      shell_(shell),
      file_(path_) {}

void CFilePresentation::Check(bool ok) {
    if (!ok) throw std::system_error(file_.ErrorNumber(), std::generic_category(), file_.Error());
}

void CFilePresentation::Start() {
    Check(file_.Open());
    firstCell_ = true;
}

void CFilePresentation::Append(const char* data, std::size_t size) {
    Check(file_.Write(data, size));
}

void CFilePresentation::Column(int /*index*/, const std::string& name) {
    Append(name);
    Append("\t", 1);
}

void CFilePresentation::EndHeader() {
    Append("\r\n", 2);
    Append(kSeparatorLine);
}

void CFilePresentation::RowStart(int /*row*/) { firstCell_ = true; }

void CFilePresentation::Cell(int /*row*/, int /*column*/, const std::string& text) {
    if (!firstCell_) Append("\t", 1);
    firstCell_ = false;
    Append(text);
}

void CFilePresentation::RowEnd() { Append("\r\n", 2); }

void CFilePresentation::Finish() {
    // The literal "" still holds its terminating zero, so size 1 writes exactly that byte; it must
    // precede Commit to be part of the file.
    Append("", 1);  // the zero byte that ends the file
    Check(file_.Commit());
    if (autoShowText_ == 1 && shell_ != nullptr) {
        try {
            shell_->OpenFile(path_, directory_);
        } catch (...) {
            // The outcome of the shell's "open" does not change the run's result.
        }
    }
}
