// The form view: the SQL editor at the top, the result area in the middle and the Extended
// information box at the bottom. It runs statements through the query runner and presents
// their rows as the frame's output setting chooses.
#pragma once

#include <wx/panel.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "query/delimited_text.h"
#include "query/query_runner.h"
#include "query/result_rows.h"
#include "query/server_words.h"
#include "query/text_blocks.h"
#include "session/catalog.h"
#include "session/completion.h"
#include "sql/statement_text.h"
#include "text/strings.h"
#include "view/desktop.h"

class wxContextMenuEvent;
class wxKeyEvent;
class wxStyledTextCtrl;
class wxStaticText;
class CBrindlexDoc;
class CViewFrame;
class CResultList;
class CRowsPresentation;

// The first line of the banner and of the About box.
inline constexpr const char* kVersionLine = text::view::kVersionLine;
// The banner the Extended information box starts with; lines end with CR LF between them.
std::string WelcomeBanner();

class CBrindlexView final : public wxPanel {
  public:
    CBrindlexView(CViewFrame* frame, CBrindlexDoc& document, std::string programDirectory);
    ~CBrindlexView() override;

    // The first update: places the frame, sets the first title, takes the limits, output
    // setting and font, and shows the banner.
    void OnInitialUpdate();

    // Runs `statement` and presents its rows where the frame's outputDevice says: N > 0 rows
    // presented, 0 or -1 (see CQueryRunner).
    int RunQuery(const std::string& statement);
    // True when the last RunQuery returned -1 because the user stopped it.
    bool WasStopped() const { return m_runner.WasStopped(); }
    // True when the last RunQuery lost the connection (see CQueryRunner::LostConnection).
    bool LostConnection() const { return m_runner.LostConnection(); }
    ado::ConnectionLoss ConnectionLoss() const { return m_runner.Loss(); }
    // What the server said beside the last statement's results.
    const std::vector<ado::ServerNotice>& Notices() const { return m_runner.Notices(); }
    // After a failed RunQuery of `statement`, which Execute made of m_strSql: selects the
    // place of the error in the SQL editor when the server named one, it maps back exactly and
    // the editor still holds that text, and returns the place; else none, and the editor is
    // left as it is.
    std::optional<ErrorPlace> SelectErrorPlace(const std::string& statement);
    // The editor's selection, or else the one statement under its caret (m_strSql as
    // UpdateData read it).
    std::string TextAtCaret(sql::Dialect dialect) const;
    int GetColumnCount() const { return m_runner.GetColumnCount(); }
    const std::vector<ColumnDesc>& GetColumnDescs() const { return m_runner.GetColumnDescs(); }
    void SetMaxRecords(int n) { m_runner.SetMaxRecords(n); }
    void SetMaxDataLength(int n) { m_runner.SetMaxDataLength(n); }
    int MaxRecords() const { return m_runner.m_nMaxRecords; }
    int MaxDataLength() const { return m_runner.m_nMaxDataLength; }
    // True when the last run stopped at the record limit with more rows to come.
    bool MoreRowsExist() const { return m_runner.MoreRowsExist(); }

    // The result's own commands, from the right-click menus and keys of the result list and
    // the result text box. Copy puts the list's selected rows on the clipboard as
    // tab-separated text, with the column names first when `header` is set.
    void CopyResultRows(bool header);
    void SelectAllResultRows();
    // Asks for a file, then exports the result on show (see ExportResult in the core).
    void ExportResult(ExportFormat format);
    // The statement whose result is on show; empty when none is.
    const std::string& ResultStatement() const { return m_resultStatement; }

    // For a run whose results reach this thread as steps (an SQL file's): a new presentation
    // of the result of `statement` where the frame's outputDevice says, keeping its rows for
    // Export as RunQuery does, or null for FILE, whose SQL.TXT the runner writes itself
    // (RunQuery).
    std::unique_ptr<CPresentation> NewResultPresentation(const std::string& statement);
    // After each such result: the rows presented stay on screen, and a result whose header
    // was reached is the one on show, as after RunQuery.
    void ShowPresentedRows(bool headerReached);
    // A failing statement's box, as RunQuery shows it when the frame shows errors.
    bool ShowsErrors() const;
    void ShowStatementError(const std::string& text, const std::string& caption);
    // The limits each result is read with, and the columns of a result presented as steps.
    CQueryRunner::Limits ResultLimits() const { return m_runner.CurrentLimits(true); }
    void KeepColumns(std::vector<ColumnDesc> columns) { m_runner.KeepColumns(std::move(columns)); }

    // Adds "\r\n" and `line` to the Extended information box and shows the start of its last
    // line. Only that box changes: the SQL editor keeps what the user typed and its undo.
    void AppendInfo(const std::string& line);

    // true: the controls' texts into m_strSql and m_strResult; false: the members into their
    // controls (m_strInfo is in its box already). The SQL editor is written only when m_strSql was
    // changed on purpose since the editor was last read or set, so a refresh never puts back an
    // older statement over what the user has typed since.
    void UpdateData(bool saveAndValidate);
    // Sets the SQL editor's text on purpose (a history pick, Clear, the disconnect, a file):
    // m_strSql and the editor both become `sql`, and the editor's undo history starts anew.
    void SetSqlText(const std::string& sql);
    // Empties the SQL editor as the disconnect does: m_strSql and the editor become empty, and
    // the editor's Undo brings back what it held.
    void EmptySqlEditor();

    // LIST and FILE show the result list, TEXT the result text box.
    void ShowOutputDevice(int outputDevice);
    // fontType 1: a monospace font, else the stock variable-pitch one; SQL editor only.
    void ApplyFont(int fontType);
    // Empties the result list of its rows.
    void RemoveResultRows();

    wxStyledTextCtrl* SqlEditor() const { return m_pSqlEditor; }
    CResultList* ResultList() const { return m_pResultList; }
    // The result text box, made hidden on this first call.
    wxStyledTextCtrl* ResultText();
    // The result text box if it has been made, else nullptr.
    wxStyledTextCtrl* ResultTextIfMade() const { return m_pResultText; }
    wxStaticText* InfoLabel() const { return m_pInfoLabel; }
    wxStyledTextCtrl* InfoBox() const { return m_pInfoBox; }
    CBrindlexDoc& GetDocument() const { return m_document; }
    // The result text, CR LF line ends: what is waiting to be pushed, else what the box shows.
    std::string ResultString() const;

    std::string m_strSql;
    // The Extended information box's text, CR LF between lines. It grows only through
    // AppendInfo, which hands the box each new line alone; the box is read-only, so it always
    // holds this text (LF between its lines).
    const std::string& m_strInfo = m_info;
    // The result text as a run or a command sets it. Pushing the texts moves it into the
    // result box, which from then on holds its one copy; ResultString() reads it from there.
    CTextBlocks m_strResult;
    // Which text field had the keyboard focus last: 0 none yet, 1 the SQL editor, 2 the
    // Extended information box, 3 the history list of the frame.
    int m_nLastFocus = 0;

    // Shows the names that complete the word at the editor's caret (see CNameCompletion), or
    // closes the list when there are none.
    void OfferCompletion(CompletionAsk ask);

  private:
    void SetUpEditor();
    // The columns of `table` for completion, read on the worker; nothing while the connection
    // is in use or closed.
    std::optional<TableColumns> ReadColumnsForCompletion(const std::string& table);
    void CreateResultText();
    void SetUpResultText();
    void SetUpInfoBox();
    void PushTexts();
    void PushInfo();
    void ShowLastInfoLine();
    void OnFilePrint(wxCommandEvent& event);
    void OnResultListKey(wxKeyEvent& event);
    void OnResultTextKey(wxKeyEvent& event);
    void OnResultListMenu(wxContextMenuEvent& event);
    void OnResultTextMenu(wxContextMenuEvent& event);
    void ShowResultListMenu(wxPoint at);
    void ShowResultTextMenu(wxPoint at);
    // Pane 0 of the status bar.
    void ShowStatus(const std::string& text);
    // The rows the window keeps of the result on show, as values; null when it keeps none.
    const CResultRows* ResultRowsRead() const;

    CViewFrame* m_pFrame;
    CBrindlexDoc& m_document;
    std::string m_programDirectory;
    CQueryRunner m_runner;
    CDesktopShell m_shell;
    CMessageBoxErrorDisplay m_errorDisplay;

    wxStyledTextCtrl* m_pSqlEditor = nullptr;
    CResultList* m_pResultList = nullptr;
    wxStyledTextCtrl* m_pResultText = nullptr;
    wxStaticText* m_pInfoLabel = nullptr;
    wxStyledTextCtrl* m_pInfoBox = nullptr;

    std::string m_info;
    // The font type the SQL editor was last styled in; -1 before the first.
    int m_appliedFontType = -1;
    // How much of m_info the box has been given.
    std::size_t m_infoShown = 0;
    // What the editor was last given or last read, so that a push writes it only when
    // m_strSql changed on purpose.
    std::string m_editorSql;

    // The result on show: its statement and the output device it went to; for TEXT and FILE
    // the rows as values when the statement is not a plain read (Export cannot run it again).
    std::string m_resultStatement;
    OutputDevice m_resultDevice = OutputDevice::List;
    CResultRows m_rowsRead;
    bool m_rowsReadKept = false;
    // The result a run presents as steps, until ShowPresentedRows: its statement, where it
    // goes, and its rows kept for Export (by `m_stepKeeper`, part of its presentation).
    std::string m_stepStatement;
    OutputDevice m_stepDevice = OutputDevice::List;
    CResultRows m_stepRows;
    bool m_stepKeep = false;
    const CRowsPresentation* m_stepKeeper = nullptr;
    // A right-click menu is asked for and not yet shown.
    bool m_resultMenuPending = false;
    // The popup menus' items.
    int m_idCopy, m_idCopyValues, m_idSelectAll, m_idExportCsv, m_idExportTsv;
};
