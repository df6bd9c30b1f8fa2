// How a value's text is fitted to the value-length limit before it is presented.
#pragma once

#include <cstdint>
#include <string>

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
