// The TEXT and FILE presentations: the result as tab-separated text in the result text box,
// or in SQL.TXT in the program directory.
#pragma once

#include <functional>
#include <string>

#include "platform/atomic_file.h"
#include "query/presentation.h"
#include "query/text_blocks.h"

class IShell;

// The line under the header: 146 hyphens.
inline constexpr std::size_t kSeparatorLength = 146;

// The result text: each column name followed by a tab, the last one too, a line of hyphens,
// then one line per row with its cells separated by tabs; every line ends with CR LF.
class CTextPresentation final : public CPresentation {
  public:
    // `result` is the view's result text. `showEmptied`, when given, is called right after
    // the text has been emptied at the start, so that the text box is cleared at once.
    explicit CTextPresentation(CTextBlocks& result, std::function<void()> showEmptied = {})
        : result_(result), showEmptied_(std::move(showEmptied)) {}

    void Start() override;
    void Column(int index, const std::string& name) override;
    void EndHeader() override;
    void RowStart(int row) override;
    void Cell(int row, int column, const std::string& text) override;
    void RowEnd() override;
    void Finish() override {}

  private:
    CTextBlocks& result_;
    std::function<void()> showEmptied_;
    bool firstCell_ = true;
};

// SQL.TXT: the same text as the result text box, followed by one zero byte. The text goes to
// a temporary file beside SQL.TXT as the rows arrive and replaces SQL.TXT only at Finish, so a
// large result is never held in memory and a failed run leaves the previous SQL.TXT whole.
// Every failure to create or write the file raises std::system_error.
class CFilePresentation final : public CPresentation {
  public:
    // With `autoShowText` 1 and a shell, Finish hands the written file to the shell's "open".
    CFilePresentation(std::string programDirectory, int autoShowText, IShell* shell);

    // programDirectory + "/SQL.TXT".
    const std::string& ResultPath() const { return path_; }

    void Start() override;
    void Column(int index, const std::string& name) override;
    void EndHeader() override;
    void RowStart(int row) override;
    void Cell(int row, int column, const std::string& text) override;
    void RowEnd() override;
    void Finish() override;

  private:
    void Append(const char* data, std::size_t size);
    void Append(const std::string& text) { Append(text.data(), text.size()); }
    // Raises the file's failure as std::system_error.
    void Check(bool ok);

    std::string directory_;
    std::string path_;
    int autoShowText_;
    IShell* shell_;
    platform::AtomicFile file_;
    bool firstCell_ = true;
};
