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

std::optional<ErrorPlace> ErrorPlaceInEditorText(std::string_view editorText, long position) {
    if (position < 0) return std::nullopt;
    // The statement's characters in order, each with the byte of the text it comes from: a
    // run of blanks and line breaks gives one space, except at either end (trimmed).
    std::size_t first = 0;
    std::size_t last = editorText.size();
    while (first < last && IsCollapsed(editorText[first])) ++first;
    while (last > first && IsCollapsed(editorText[last - 1])) --last;
    long index = 0;
    std::size_t at = first;
    std::optional<std::size_t> found;
    while (at < last) {
        if (index == position) {
            found = at;
            break;
        }
        if (IsCollapsed(editorText[at])) {
            while (at < last && IsCollapsed(editorText[at])) ++at;
        } else {
            ++at;
            while (at < last && IsContinuation(editorText[at])) ++at;
        }
        ++index;
    }
    ErrorPlace place;
    if (found) {
        place.start = *found;
        place.end = IsCollapsed(editorText[*found]) ? *found : TokenEnd(editorText, *found);
        if (place.end > last) place.end = last;
    } else if (index == position) {
        // Just past the statement's last character: an error at the end of the input.
        place.start = place.end = last;
    } else {
        return std::nullopt;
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
