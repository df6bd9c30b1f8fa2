#include "query/server_words.h"

namespace {

bool IsCollapsed(char c) { return c == '\r' || c == '\n' || c == ' '; }
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
bool IsWordByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') ||
           (u >= 'a' && u <= 'z') || u == '_' || u == '$';
}

// The end of what starts at `at`: a word or number, a quoted name or string up to its
// closing quote (on its line), else the one character.
std::size_t TokenEnd(std::string_view text, std::size_t at) {
    const char first = text[at];
    if (IsWordByte(first)) {
        std::size_t end = at;
        while (end < text.size() && IsWordByte(text[end])) ++end;
        return end;
    }
    if (first == '"' || first == '\'' || first == '`') {
        const std::size_t close = text.find(first, at + 1);
        const std::size_t line = text.find('\n', at + 1);
        if (close != std::string_view::npos && (line == std::string_view::npos || close < line)) {
            return close + 1;
        }
    }
    std::size_t end = at + 1;
    while (end < text.size() && IsContinuation(text[end])) ++end;
    return end;
}

}  // namespace

std::string ErrorBoxText(const ado::DataAccessError& error) {
    std::string text = error.Description();
    const ado::ErrorDiagnostics& words = error.Diagnostics();
    if (!words.detail.empty()) text += "\nDETAIL: " + words.detail;
    if (!words.hint.empty()) text += "\nHINT: " + words.hint;
    return text;
}

std::string NoticeLine(const ado::ServerNotice& notice) {
    return notice.severity + ": " + notice.message;
}

std::optional<ErrorPlace> ErrorPlaceInEditorText(std::string_view editorText,
                                                 std::string_view statement, long position) {
    if (position < 0) return std::nullopt;
    // The byte of the statement where its character `position` starts (its end for the
    // position just past its last character).
    std::size_t target = 0;
    for (long seen = 0; target < statement.size(); ++target) {
        if (IsContinuation(statement[target])) continue;
        if (seen++ == position) break;
    }
    if (target == statement.size()) {
        long characters = 0;
        for (char c : statement) characters += IsContinuation(c) ? 0 : 1;
        if (position != characters) return std::nullopt;
    }
    // Each byte of the statement is the same byte of the text, or a space for a run of blanks
    // and line breaks there; blanks and line breaks left out (the trimmed ends) are skipped.
    std::size_t at = 0;
    std::optional<std::size_t> found;
    for (std::size_t j = 0; j < statement.size(); ++j) {
        while (at < editorText.size() && editorText[at] != statement[j] &&
               IsCollapsed(editorText[at]) && statement[j] != ' ') {
            ++at;
        }
        if (at == editorText.size()) return std::nullopt;
        if (j == target) found = at;
        if (editorText[at] == statement[j]) {
            ++at;
        } else if (statement[j] == ' ' && IsCollapsed(editorText[at])) {
            while (at < editorText.size() && IsCollapsed(editorText[at])) ++at;
        } else {
            return std::nullopt;
        }
    }
    // The rest of the text is what the trim left out.
    const std::size_t last = at;
    for (; at < editorText.size(); ++at) {
        if (!IsCollapsed(editorText[at])) return std::nullopt;
    }
    ErrorPlace place;
    if (found) {
        place.start = *found;
        place.end = IsCollapsed(editorText[*found]) ? *found : TokenEnd(editorText, *found);
        if (place.end > last) place.end = last;
    } else {
        // Just past the statement's last character: an error at the end of the input.
        place.start = place.end = last;
    }
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < place.start; ++i) {
        if (editorText[i] == '\n') {
            ++place.line;
            lineStart = i + 1;
        }
    }
    for (std::size_t i = lineStart; i < place.start; ++i) {
        if (!IsContinuation(editorText[i]) && editorText[i] != '\r') ++place.column;
    }
    return place;
}

std::string ErrorPlaceMessage(std::string_view message, const ErrorPlace& place) {
    return "Line " + std::to_string(place.line) + ", column " + std::to_string(place.column) +
           ": " + std::string(message);
}
