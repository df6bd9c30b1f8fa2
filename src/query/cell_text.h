// How a value's text is fitted to the value-length limit before it is presented.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Keeps the first `limit` characters (Unicode code points) of `text`, never cutting inside a
// UTF-8 sequence; a text of at most `limit` characters stays whole. Invalid UTF-8 is replaced
// with U+FFFD first, so what is presented is always valid text. Each NUL byte then shows as
// kNulSymbol, so no presentation ends the text early.
void FitCellText(std::string& text, std::uint32_t limit);

// The whole value as valid text: invalid UTF-8 replaced with U+FFFD as FitCellText does, nothing
// cut, NUL bytes kept as they are (for what is written to a file or kept beside the shown text).
void RepairCellText(std::string& text);

// What a NUL byte of a value shows as: U+2400, the symbol for null.
inline constexpr const char* kNulSymbol = "\xE2\x90\x80";

// The most characters a list shows of a cell or a column name: a name or value of megabytes
// would cost the list gigabytes. The value itself (TEXT, FILE, Copy) stays whole.
inline constexpr std::size_t kListTextLimit = 4096;
// What an ellipsis in a list stands for: the rest of the text.
inline constexpr const char* kEllipsis = "\xE2\x80\xA6";
// `text` as a list shows it: whole up to kListTextLimit characters, else its first
// kListTextLimit characters and an ellipsis. Looks at no more of the text than it keeps.
std::string_view ListShownPart(std::string_view text, bool& cut);
std::string ListShownText(std::string_view text);
