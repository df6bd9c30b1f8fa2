#include "view/brindlex_view.h"

#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/print.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/utils.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "dialogs/save_file_dialog.h"
#include "dialogs/sql_editor_style.h"
#include "files/ini_profile.h"
#include "files/settings.h"
#include "query/background_run.h"
#include "query/output_device.h"
#include "query/result_copy.h"
#include "query/result_export.h"
#include "query/result_presentations.h"
#include "query/result_texts.h"
#include "query/rows_presentation.h"
#include "resources/command_table.h"
#include "resources/dialog_units.h"
#include "session/brindlex_doc.h"
#include "text/strings.h"
#include "view/result_list.h"
#include "view/view_frame.h"

namespace {

// The boxes break lines at LF; the view's texts keep CR LF. A CR of CR LF is left out, a CR
// on its own stays.
std::string ToBoxBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out.push_back(text[i]);
    }
    return out;
}

// The box's bytes back as the view's text: every LF not already after a CR gets one.
std::string FromBoxText(std::string_view in) {
    std::string out;
    out.reserve(in.size() + in.size() / 32);
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\n' && (i == 0 || in[i - 1] != '\r')) out.push_back('\r');
        out.push_back(in[i]);
    }
    return out;
}

// The view's text into the box as UTF-8 bytes, CR LF read as LF, block by block: each block
// of the text is freed as soon as the box holds it, so a result of a hundred megabytes never
// exists a second time beside the box's own copy.
void MoveTextIntoBox(wxStyledTextCtrl& box, CTextBlocks& text) {
    box.ClearAll();
    box.Allocate(static_cast<int>(std::min<std::size_t>(text.size() + 1, INT_MAX)));
    std::string out;
    out.reserve(CTextBlocks::kBlockSize);
    // A CR at the end of a block waits for the next block's first byte.
    bool heldCr = false;
    text.Drain([&](std::string_view block) {
        out.clear();
        std::size_t from = 0;
        if (heldCr) {
            if (block.empty() || block[0] != '\n') out.push_back('\r');
            heldCr = false;
        }
        while (from < block.size()) {
            const void* cr = std::memchr(block.data() + from, '\r', block.size() - from);
            const std::size_t to =
                cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - block.data())
                   : block.size();
            out.append(block.data() + from, to - from);
            if (to == block.size()) break;
            // The CR of CR LF is left out; a CR on its own stays.
            if (to + 1 == block.size()) {
                heldCr = true;
            } else if (block[to + 1] != '\n') {
                out.push_back('\r');
            }
            from = to + 1;
        }
        if (!out.empty()) box.AppendTextRaw(out.data(), static_cast<int>(out.size()));
    });
    if (heldCr) box.AppendTextRaw("\r", 1);
}

// Plain text on the clipboard; when the clipboard cannot be had, nothing is copied.
void PutOnClipboard(const std::string& text) {
    if (!wxTheClipboard->Open()) return;
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
    wxTheClipboard->Close();
}

// A page with nothing on it: the view draws nothing of its own.
class CEmptyPrintout final : public wxPrintout {
  public:
    CEmptyPrintout() : wxPrintout(text::kApplicationTitle) {}
    bool OnPrintPage(int) override { return true; }
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) override {
        *minPage = *maxPage = *selFrom = *selTo = 1;
    }
};

// The layout rule gives label 1022 a box of 135 x 15 pixels, sized for the templates' 8-point
// font; a larger desktop font is stepped down until the text fits, so it is not cut.
void FitLabelFont(wxStaticText* label, int width, int height) {
    // The label measured itself when it was made: one that fits needs no measuring again.
    const wxSize best = label->GetBestSize();
    if (best.x <= width && best.y <= height) return;
    wxFont font = label->GetFont();
    const int points = font.GetPointSize();
    for (int p = points; p > 6; --p) {
        font.SetPointSize(p);
        int w = 0, h = 0;
        label->GetTextExtent(label->GetLabel(), &w, &h, nullptr, nullptr, &font);
        if (w <= width && h <= height) break;
    }
    // A font set on a control restyles it; a label that fits keeps the font it has.
    if (font.GetPointSize() != points) label->SetFont(font);
}

}  // namespace

std::string WelcomeBanner() { return std::string(kVersionLine) + text::view::kWelcomeLines; }

CBrindlexView::CBrindlexView(CViewFrame* frame, CBrindlexDoc& document,
                             std::string programDirectory)
    : wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL),
      m_pFrame(frame),
      m_document(document),
      m_programDirectory(std::move(programDirectory)),
      m_runner(document),
      m_idCopy(wxWindow::NewControlId()),
      m_idCopyValues(wxWindow::NewControlId()),
      m_idSelectAll(wxWindow::NewControlId()),
      m_idExportCsv(wxWindow::NewControlId()),
      m_idExportTsv(wxWindow::NewControlId()) {
    using namespace resources;
    m_runner.SetWatcher(&frame->RunWatcher());
    m_info = WelcomeBanner();
    // Template positions of DIALOG 101; the frame moves the five numbered controls.
    new wxStaticText(this, wxID_ANY, text::common::kSqlLabel, DialogUnitsToPixels(4, 2));
    m_pSqlEditor = new wxStyledTextCtrl(this, IDC_SQL_EDITOR, DialogUnitsToPixels(3, 12),
                                        DialogSizeToPixels(256, 48));
    new wxStaticText(this, wxID_ANY, text::view::kQueryDataOutLabel, DialogUnitsToPixels(3, 76));
    m_pResultList = new CResultList(
        this, IDC_RESULT_LIST, wxRect(DialogUnitsToPixels(3, 87), DialogSizeToPixels(256, 44)));
    m_pInfoLabel = new wxStaticText(this, IDC_INFO_LABEL, text::view::kExtendedInformationLabel,
                                    DialogUnitsToPixels(3, 159));
    m_pInfoBox = new wxStyledTextCtrl(this, IDC_INFO_BOX, DialogUnitsToPixels(3, 178),
                                      DialogSizeToPixels(256, 17), wxBORDER_SUNKEN);
    SetUpEditor();
    SetUpInfoBox();
    FitLabelFont(m_pInfoLabel, 140 - 5, 15);

    m_pSqlEditor->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        m_nLastFocus = 1;
        e.Skip();
    });
    m_pInfoBox->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        m_nLastFocus = 2;
        e.Skip();
    });
    Bind(wxEVT_MENU, &CBrindlexView::OnFilePrint, this, ToWindowId(ID_FILE_PRINT));
    // The result list's keys come before the frame's accelerators, which would send Ctrl+C to
    // the text field that had the focus last.
    m_pResultList->Bind(wxEVT_CHAR_HOOK, &CBrindlexView::OnResultListKey, this);
    m_pResultList->Bind(wxEVT_CONTEXT_MENU, &CBrindlexView::OnResultListMenu, this);
    // The editor components keep the colours they were given; when the desktop switches
    // between a light and a dark theme they take the new theme's.
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& e) {
        ColourSqlEditor(m_pSqlEditor, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW),
                        wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
        ColourPlainText(m_pInfoBox);
        if (m_pResultText != nullptr) ColourPlainText(m_pResultText);
        e.Skip();
    });
}

CBrindlexView::~CBrindlexView() {
    // A selection in an editor (the place of an error, say) hands its text to the desktop's
    // primary selection; the toolkit frees only the clipboard's own data when it ends, so the
    // primary's goes with the view.
    if (wxTheClipboard != nullptr) {
        wxTheClipboard->UsePrimarySelection(true);
        wxTheClipboard->Clear();
        wxTheClipboard->UsePrimarySelection(false);
    }
}

wxStyledTextCtrl* CBrindlexView::ResultText() {
    if (m_pResultText == nullptr) CreateResultText();
    return m_pResultText;
}

// The result text box is made when something first needs it (TEXT output, a result text, a
// caller asking for it), not at start-up: most sessions never show it, and a second editor
// component is a good part of the time before the window first appears. It takes the
// rectangle and the tab position the layout rule gives it beside the result list, and stays
// hidden until TEXT output shows it.
void CBrindlexView::CreateResultText() {
    m_pResultText = new wxStyledTextCtrl(this, resources::IDC_RESULT_TEXT,
                                         m_pResultList->GetPosition(), m_pResultList->GetSize());
    m_pResultText->Hide();
    m_pResultText->MoveAfterInTabOrder(m_pResultList);
    SetUpResultText();
}

// The result text box is the editor component, as the SQL editor is, set up as a plain
// page: no margins, no wrapping, no colouring, no undo. A result of many thousand
// lines shows in a fraction of a second there, where the toolkit's multi-line text box takes
// many seconds.
void CBrindlexView::SetUpResultText() {
    wxStyledTextCtrl* box = m_pResultText;
    box->StyleSetFont(wxSTC_STYLE_DEFAULT, GetFont());
    ColourPlainText(box);
    for (int margin = 0; margin < 5; ++margin) box->SetMarginWidth(margin, 0);
    box->SetEOLMode(wxSTC_EOL_LF);
    box->SetWrapMode(wxSTC_WRAP_NONE);
    box->SetScrollWidth(1);
    box->SetScrollWidthTracking(true);
    // The box shows what the last run built; nothing of an earlier text is to be brought back.
    box->SetUndoCollection(false);
    // Nothing listens to the box's changes: without the notices, a big result is not copied
    // once more into each notice's text.
    box->SetModEventMask(0);
    // The box's right-click menu is the result's own: copy, select all and export.
    box->UsePopUp(wxSTC_POPUP_NEVER);
    box->Bind(wxEVT_CONTEXT_MENU, &CBrindlexView::OnResultTextMenu, this);
    // Its copy keys come before the frame's accelerators, as the result list's do.
    box->Bind(wxEVT_CHAR_HOOK, &CBrindlexView::OnResultTextKey, this);
}

// The Extended information box is the editor component too, read-only, in the window's font
// and colours: a line is added in constant time however many the box holds, and only the
// lines in sight are ever laid out, so a run of a hundred thousand statements keeps every
// report line without slowing down. The toolkit's multi-line text box lays out each line it
// is given and every line again when it is frozen and thawed.
void CBrindlexView::SetUpInfoBox() {
    wxStyledTextCtrl* box = m_pInfoBox;
    box->StyleSetFont(wxSTC_STYLE_DEFAULT, GetFont());
    ColourPlainText(box);
    for (int margin = 0; margin < 5; ++margin) box->SetMarginWidth(margin, 0);
    box->SetEOLMode(wxSTC_EOL_LF);
    box->SetWrapMode(wxSTC_WRAP_NONE);
    box->SetScrollWidth(1);
    box->SetScrollWidthTracking(true);
    // Nothing of the box's text is to be brought back, and nothing listens to its changes.
    box->SetUndoCollection(false);
    box->SetModEventMask(0);
    // As a read-only text box: the text can be selected and copied, and shows no caret.
    box->SetCaretStyle(wxSTC_CARETSTYLE_INVISIBLE);
    box->SetReadOnly(true);
}

// Completion's list: names may hold blanks and question marks, so neither separates them.
constexpr char kCompletionSeparator = '\n';
constexpr char kCompletionTypeSeparator = '\x1e';

void CBrindlexView::SetUpEditor() {
    m_pSqlEditor->SetEOLMode(wxSTC_EOL_LF);
    ApplyFont(1);
    m_pSqlEditor->AutoCompSetSeparator(kCompletionSeparator);
    m_pSqlEditor->AutoCompSetTypeSeparator(kCompletionTypeSeparator);
    m_pSqlEditor->AutoCompSetIgnoreCase(true);
    m_pSqlEditor->AutoCompSetOrder(wxSTC_ORDER_CUSTOM);
    // The list is narrowed here as the user types (a quoted name matches what is typed inside
    // its quotes), so the control neither hides nor reorders it.
    m_pSqlEditor->AutoCompSetAutoHide(false);
    m_pSqlEditor->AutoCompSetDropRestOfWord(true);
    m_pSqlEditor->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_SPACE && e.GetModifiers() == wxMOD_CONTROL) {
            OfferCompletion(CompletionAsk::Asked);
            return;
        }
        e.Skip();
    });
    m_pSqlEditor->Bind(wxEVT_STC_CHARADDED, [this](wxStyledTextEvent& e) {
        if (e.GetKey() == '.') {
            OfferCompletion(CompletionAsk::Dot);
        } else if (m_pSqlEditor->AutoCompActive()) {
            OfferCompletion(CompletionAsk::Typing);
        }
        e.Skip();
    });
}

void CBrindlexView::OfferCompletion(CompletionAsk ask) {
    wxStyledTextCtrl* editor = m_pSqlEditor;
    const int caret = editor->GetCurrentPos();
    const int lineStart = editor->PositionFromLine(editor->LineFromPosition(caret));
    // The document is UTF-8: its positions are byte offsets.
    const std::string line = editor->GetTextRange(lineStart, caret).utf8_string();
    const CompletionOffer offer = m_document.Completion().OfferAt(
        line, line.size(), ask,
        [this](const std::string& table) { return ReadColumnsForCompletion(table); });
    const std::string list = CompletionListText(offer, kCompletionSeparator);
    if (list.empty()) {
        if (editor->AutoCompActive()) editor->AutoCompCancel();
        return;
    }
    editor->AutoCompShow(static_cast<int>(line.size() - offer.start), wxString::FromUTF8(list));
}

std::optional<TableColumns> CBrindlexView::ReadColumnsForCompletion(const std::string& table) {
    if (m_document.m_bConnected != 1 || !m_document.m_pConnection) return std::nullopt;
    TableColumns columns;
    try {
        RunOnWorker(&m_pFrame->RunWatcher(), kReadingColumnsText + table, m_document,
                    [&](ado::Connection& connection) {
                        columns = ReadTableColumns(connection, table);
                        return 0;
                    });
    } catch (const std::exception&) {
        // The connection is in use by a run, or the read was stopped: nothing is offered.
        return std::nullopt;
    }
    return columns;
}

void CBrindlexView::ApplyFont(int fontType) {
    // Styling the editor again in the same font changes nothing and costs a good part of a
    // millisecond at start-up, where the constructor and the first update both ask for it.
    if (fontType == m_appliedFontType) return;
    m_appliedFontType = fontType;
    StyleSqlEditor(m_pSqlEditor, fontType == 1 ? FixedPitchFont()
                                               : wxSystemSettings::GetFont(wxSYS_ANSI_VAR_FONT));
}

void CBrindlexView::OnInitialUpdate() {
    m_pFrame->Layout();
    m_pFrame->SetSize(70, 30, 500, 500);
    m_pFrame->Refresh();
    m_pFrame->SetTitle(text::main_window::kNotConnectedTitle);
    // The view reads its two limits from the settings file itself.
    const IniProfile ini(GetIniFilePath(m_programDirectory));
    const SettingsLimits limits = SettingsLimits::Read(ini);
    m_runner.SetMaxRecords(limits.maxRecords);
    m_runner.SetMaxDataLength(limits.maxDataLength);
    ShowOutputDevice(m_pFrame->OutputDeviceSetting());
    ApplyFont(m_pFrame->FontTypeSetting());
    UpdateData(false);
    // A settings file that is there and cannot be read (a folder, a FIFO, one over its cap):
    // the defaults apply, and the user is told why.
    if (!ini.ReadError().empty()) AppendInfo(ini.ReadError());
    m_pInfoBox->ShowPosition(0);
    // The statement is what the user types first.
    m_pSqlEditor->SetFocus();
}

void CBrindlexView::ShowOutputDevice(int outputDevice) {
    const bool text = outputDevice == static_cast<int>(OutputDevice::Text);
    if (text) ResultText();
    m_pResultList->Show(!text);
    if (m_pResultText != nullptr) m_pResultText->Show(text);
}

void CBrindlexView::RemoveResultRows() { m_pResultList->RemoveAllRows(); }

int CBrindlexView::RunQuery(const std::string& statement) {
    CListPresentation list(*m_pResultList);
    CResultTarget target;
    target.device = static_cast<OutputDevice>(m_pFrame->OutputDeviceSetting());
    // The text and the file cannot be read back as values: for a statement that Export cannot
    // run again, the rows are kept beside them.
    CResultRows rowsRead;
    CRowsPresentation keep(rowsRead);
    const bool keepRows = target.device != OutputDevice::List && !ExportRunsAgain(statement);
    if (keepRows) target.alsoTo = &keep;
    target.list = &list;
    target.text = &m_strResult;
    target.showText = [this] { UpdateData(false); };
    target.programDirectory = m_programDirectory;
    target.autoShowText = m_pFrame->AutoShowTextSetting();
    target.shell = &m_shell;
    const int rows = m_runner.RunQuery(
        statement, target, m_pFrame->DisplayErrorsSetting() == 1 ? &m_errorDisplay : nullptr);
    // Rows presented before a failure stay on screen.
    if (target.device == OutputDevice::List || target.device == OutputDevice::File) {
        m_pResultList->SetItemCount(m_pResultList->RowCount());
        m_pResultList->Refresh();
    }
    if (m_runner.HeaderReached()) {
        // The result on show is this statement's.
        m_resultStatement = statement;
        m_resultDevice = target.device;
        m_rowsRead = CResultRows();
        m_rowsReadKept = keepRows && keep.HeaderDone();
        if (m_rowsReadKept) m_rowsRead = std::move(rowsRead);
    } else if (target.device == OutputDevice::List) {
        // The list's rows were removed before the run: no result is on show.
        m_resultStatement.clear();
        m_rowsRead = CResultRows();
        m_rowsReadKept = false;
    }
    return rows;
}

namespace {

// The result text and the rows kept beside it, as one presentation that owns both.
class CTextAndRows final : public CPresentation {
  public:
    CTextAndRows(CTextBlocks& text, std::function<void()> showEmptied, CResultRows& rows)
        : text_(text, std::move(showEmptied)), rows_(rows), both_(text_, rows_) {}
    const CRowsPresentation& Rows() const { return rows_; }

    void Start() override { both_.Start(); }
    void Column(int index, const std::string& name) override { both_.Column(index, name); }
    void EndHeader() override { both_.EndHeader(); }
    void RowStart(int row) override { both_.RowStart(row); }
    void Cell(int row, int column, const std::string& text) override {
        both_.Cell(row, column, text);
    }
    void RowEnd() override { both_.RowEnd(); }
    void Finish() override { both_.Finish(); }
    void ShowRowsSoFar() override { both_.ShowRowsSoFar(); }
    bool KeepsValues() const override { return both_.KeepsValues(); }
    void WholeCell(int row, int column, const std::string& whole) override {
        both_.WholeCell(row, column, whole);
    }
    void NullCell(int row, int column) override { both_.NullCell(row, column); }

  private:
    CTextPresentation text_;
    CRowsPresentation rows_;
    CTeePresentation both_;
};

}  // namespace

std::unique_ptr<CPresentation> CBrindlexView::NewResultPresentation(const std::string& statement) {
    const auto device = static_cast<OutputDevice>(m_pFrame->OutputDeviceSetting());
    m_stepStatement = statement;
    m_stepDevice = device;
    m_stepRows = CResultRows();
    m_stepKeeper = nullptr;
    // As in RunQuery: the text cannot be read back as values, so for a statement that Export
    // cannot run again the rows are kept beside it.
    m_stepKeep = device != OutputDevice::List && !ExportRunsAgain(statement);
    switch (device) {
        case OutputDevice::List:
            return std::make_unique<CListPresentation>(*m_pResultList);
        case OutputDevice::Text: {
            auto showEmptied = [this] { UpdateData(false); };
            if (!m_stepKeep) return std::make_unique<CTextPresentation>(m_strResult, showEmptied);
            auto both = std::make_unique<CTextAndRows>(m_strResult, showEmptied, m_stepRows);
            m_stepKeeper = &both->Rows();
            return both;
        }
        case OutputDevice::File:
            break;
    }
    return nullptr;
}

void CBrindlexView::ShowPresentedRows(bool headerReached) {
    // Rows presented before a failure stay on screen.
    if (m_stepDevice == OutputDevice::List) {
        m_pResultList->SetItemCount(m_pResultList->RowCount());
        m_pResultList->Refresh();
    }
    if (headerReached) {
        m_resultStatement = m_stepStatement;
        m_resultDevice = m_stepDevice;
        m_rowsRead = CResultRows();
        m_rowsReadKept = m_stepKeep && m_stepKeeper != nullptr && m_stepKeeper->HeaderDone();
        if (m_rowsReadKept) m_rowsRead = std::move(m_stepRows);
    } else if (m_stepDevice == OutputDevice::List) {
        // The list's rows were removed before the run: no result is on show.
        m_resultStatement.clear();
        m_rowsRead = CResultRows();
        m_rowsReadKept = false;
    }
    m_stepKeeper = nullptr;
}

bool CBrindlexView::ShowsErrors() const { return m_pFrame->DisplayErrorsSetting() == 1; }

void CBrindlexView::ShowStatementError(const std::string& text, const std::string& caption) {
    try {
        m_errorDisplay.ShowError(text, caption);
    } catch (...) {
        // A display that cannot show the box does not change the run.
    }
}

std::optional<ErrorPlace> CBrindlexView::SelectErrorPlace(const std::string& statement) {
    const std::optional<ErrorPlace> place =
        ErrorPlaceInEditorText(m_strSql, statement, m_runner.ErrorPosition());
    if (!place) return std::nullopt;
    // The place counts bytes of the text that ran: the editor must hold those very bytes.
    const wxCharBuffer shown = m_pSqlEditor->GetTextRaw();
    if (std::string_view(shown.data(), shown.length()) != m_strSql) return std::nullopt;
    // Setting the selection scrolls the caret, at the place's end, into view.
    m_pSqlEditor->SetSelection(static_cast<long>(place->start), static_cast<long>(place->end));
    return place;
}

std::string CBrindlexView::TextAtCaret(sql::Dialect dialect) const {
    // Editor positions count the bytes of its UTF-8 text, as m_strSql holds it.
    const auto start = static_cast<std::size_t>(m_pSqlEditor->GetSelectionStart());
    const auto end = static_cast<std::size_t>(m_pSqlEditor->GetSelectionEnd());
    if (end > start && end <= m_strSql.size()) return m_strSql.substr(start, end - start);
    const sql::TextRange range = sql::StatementAt(
        m_strSql, static_cast<std::size_t>(m_pSqlEditor->GetCurrentPos()), dialect);
    return m_strSql.substr(range.begin, range.end - range.begin);
}

// ---- the result's own commands ----

void CBrindlexView::ShowStatus(const std::string& text) {
    m_pFrame->SetStatusText(wxString::FromUTF8(text));
}

void CBrindlexView::CopyResultRows(bool header) {
    const std::vector<long> rows = m_pResultList->SelectedRows();
    if (rows.empty()) return;
    const CopiedRows copied = CopyRows(m_pResultList->Rows(), rows, header);
    PutOnClipboard(copied.text);
    if (copied.cut) ShowStatus(kCopyCutText);
}

void CBrindlexView::SelectAllResultRows() { m_pResultList->SelectAllRows(); }

const CResultRows* CBrindlexView::ResultRowsRead() const {
    if (m_resultDevice == OutputDevice::List) return &m_pResultList->Rows();
    return m_rowsReadKept ? &m_rowsRead : nullptr;
}

void CBrindlexView::ExportResult(ExportFormat format) {
    if (m_resultStatement.empty()) {
        ShowStatus(kNothingToExportText);
        return;
    }
    const bool csv = format == ExportFormat::Csv;
    std::string path;
    if (!AskSaveFilePath(this, csv ? kExportCsvFilter : kExportTsvFilter, csv ? "csv" : "tsv",
                         csv ? kExportCsvFileName : kExportTsvFileName, path)) {
        return;
    }
    ExportRequest request;
    request.statement = m_resultStatement;
    if (m_document.m_bConnected == 1) request.source = &m_document;
    request.rowsRead = ResultRowsRead();
    request.path = path;
    request.format = format;
    request.watcher = &m_pFrame->RunWatcher();
    ExportOutcome outcome;
    {
        wxBusyCursor busy;
        outcome = ::ExportResult(request);
    }
    const std::string text = ExportOutcomeText(outcome);
    AppendInfo(text);
    ShowStatus(text);
    if (!outcome.failure.empty()) m_errorDisplay.ShowError(outcome.failure, kExportFailedCaption);
}

void CBrindlexView::OnResultListKey(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (event.GetModifiers() == wxMOD_CONTROL) {
        if (key == 'A') {
            SelectAllResultRows();
            return;
        }
        if (key == 'C' || key == WXK_INSERT) {
            CopyResultRows(true);
            return;
        }
    }
    event.Skip();
}

void CBrindlexView::OnResultTextKey(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (event.GetModifiers() == wxMOD_CONTROL && m_pResultText != nullptr) {
        if (key == 'A') {
            m_pResultText->SelectAll();
            return;
        }
        if (key == 'C' || key == WXK_INSERT) {
            m_pResultText->Copy();
            return;
        }
    }
    event.Skip();
}

void CBrindlexView::OnResultListMenu(wxContextMenuEvent& event) {
    // A right click on a line not yet selected brings a second request once the list has
    // selected it; the menu comes once, after the click, for the line it selected.
    if (m_resultMenuPending) return;
    m_resultMenuPending = true;
    const wxPoint at = event.GetPosition();
    CallAfter([this, at] {
        ShowResultListMenu(at);
        m_resultMenuPending = false;
    });
}

void CBrindlexView::ShowResultListMenu(wxPoint at) {
    wxMenu menu;
    menu.Append(m_idCopy, wxString::FromUTF8(kMenuCopy));
    menu.Append(m_idCopyValues, wxString::FromUTF8(kMenuCopyValuesOnly));
    menu.Append(m_idSelectAll, wxString::FromUTF8(kMenuSelectAll));
    menu.AppendSeparator();
    menu.Append(m_idExportCsv, wxString::FromUTF8(kMenuExportCsv));
    menu.Append(m_idExportTsv, wxString::FromUTF8(kMenuExportTsv));
    const bool selected = m_pResultList->GetSelectedItemCount() > 0;
    menu.Enable(m_idCopy, selected);
    menu.Enable(m_idCopyValues, selected);
    menu.Enable(m_idSelectAll, m_pResultList->GetItemCount() > 0);
    menu.Enable(m_idExportCsv, !m_resultStatement.empty());
    menu.Enable(m_idExportTsv, !m_resultStatement.empty());
    if (at != wxDefaultPosition) at = m_pResultList->ScreenToClient(at);
    const int chosen = m_pResultList->GetPopupMenuSelectionFromUser(menu, at);
    if (chosen == m_idCopy) CopyResultRows(true);
    if (chosen == m_idCopyValues) CopyResultRows(false);
    if (chosen == m_idSelectAll) SelectAllResultRows();
    if (chosen == m_idExportCsv) ExportResult(ExportFormat::Csv);
    if (chosen == m_idExportTsv) ExportResult(ExportFormat::Tsv);
}

void CBrindlexView::OnResultTextMenu(wxContextMenuEvent& event) {
    if (m_resultMenuPending) return;
    m_resultMenuPending = true;
    const wxPoint at = event.GetPosition();
    CallAfter([this, at] {
        ShowResultTextMenu(at);
        m_resultMenuPending = false;
    });
}

void CBrindlexView::ShowResultTextMenu(wxPoint at) {
    wxStyledTextCtrl* box = ResultText();
    wxMenu menu;
    menu.Append(m_idCopy, wxString::FromUTF8(kMenuCopy));
    menu.Append(m_idSelectAll, wxString::FromUTF8(kMenuSelectAll));
    menu.AppendSeparator();
    menu.Append(m_idExportCsv, wxString::FromUTF8(kMenuExportCsv));
    menu.Append(m_idExportTsv, wxString::FromUTF8(kMenuExportTsv));
    menu.Enable(m_idCopy, !box->GetSelectionEmpty());
    menu.Enable(m_idExportCsv, !m_resultStatement.empty());
    menu.Enable(m_idExportTsv, !m_resultStatement.empty());
    if (at != wxDefaultPosition) at = box->ScreenToClient(at);
    const int chosen = box->GetPopupMenuSelectionFromUser(menu, at);
    if (chosen == m_idCopy) box->Copy();
    if (chosen == m_idSelectAll) box->SelectAll();
    if (chosen == m_idExportCsv) ExportResult(ExportFormat::Csv);
    if (chosen == m_idExportTsv) ExportResult(ExportFormat::Tsv);
}

void CBrindlexView::AppendInfo(const std::string& line) {
    m_info += "\r\n";
    m_info += line;
    PushInfo();
    ShowLastInfoLine();
}

void CBrindlexView::ShowLastInfoLine() {
    // The last line at the bottom of the box, shown from its first column so that a long line
    // shows its start, and the caret at its start (any selection goes). Set directly: moving
    // the caret into view would measure the line's text first.
    const int lines = m_pInfoBox->GetLineCount();
    m_pInfoBox->SetEmptySelection(m_pInfoBox->PositionFromLine(lines - 1));
    m_pInfoBox->SetFirstVisibleLine(std::max(0, lines - std::max(1, m_pInfoBox->LinesOnScreen())));
    m_pInfoBox->SetXOffset(0);
}

void CBrindlexView::UpdateData(bool saveAndValidate) {
    if (saveAndValidate) {
        m_strSql = m_pSqlEditor->GetText().utf8_string();
        m_editorSql = m_strSql;
        // The information box is read-only: it holds what the view gave it, so its text is
        // not read back.
        // The result box holds the result text itself: whatever it shows is taken as the
        // result, without a copy.
        if (m_strResult.Changed()) m_strResult.clear();
        m_strResult.MarkUnchanged();
        return;
    }
    PushTexts();
}

void CBrindlexView::SetSqlText(const std::string& sql) {
    m_strSql = sql;
    // Setting the editor's text starts a new undo history, as a new text does in an edit box:
    // what was replaced cannot be brought back through Undo.
    m_pSqlEditor->SetText(wxString::FromUTF8(m_strSql));
    m_pSqlEditor->EmptyUndoBuffer();
    m_editorSql = m_strSql;
}

void CBrindlexView::EmptySqlEditor() {
    m_strSql.clear();
    // One step of the editor's undo, so that Undo brings the statement back.
    m_pSqlEditor->ClearAll();
    m_editorSql = m_strSql;
}

void CBrindlexView::PushTexts() {
    // An unchanged m_strSql may be older than what the user typed since; only a new one is
    // written.
    if (m_strSql != m_editorSql) SetSqlText(m_strSql);
    PushInfo();
    if (m_strResult.Changed()) MoveTextIntoBox(*ResultText(), m_strResult);
}

std::string CBrindlexView::ResultString() const {
    if (m_strResult.Changed()) return m_strResult.str();
    // A box not made yet has never been given a text.
    if (m_pResultText == nullptr) return std::string();
    const wxCharBuffer shown = m_pResultText->GetTextRaw();
    return FromBoxText(std::string_view(shown.data(), shown.length()));
}

void CBrindlexView::PushInfo() {
    // The text only ever grows at its end, so the box is given the new lines alone: an append
    // costs the same however many lines the box holds. Each new piece starts with CR LF, so
    // no CR LF pair is split between two pieces.
    if (m_infoShown == m_info.size()) return;
    const std::string bytes = ToBoxBytes(std::string_view(m_info).substr(m_infoShown));
    m_pInfoBox->SetReadOnly(false);
    m_pInfoBox->AppendTextRaw(bytes.data(), static_cast<int>(bytes.size()));
    m_pInfoBox->SetReadOnly(true);
    m_infoShown = m_info.size();
}

void CBrindlexView::OnFilePrint(wxCommandEvent&) {
    wxPrinter printer;
    CEmptyPrintout printout;
    printer.Print(m_pFrame, &printout, true);
}
