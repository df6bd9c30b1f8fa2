// How a value's text is fitted to the value-length limit before it is presented.
#pragma once

#include <cstdint>
#include <string>

// Keeps the first `limit` characters (Unicode code points) of `text`, never cutting inside a
// UTF-8 sequence; a text of at most `limit` characters stays whole. Invalid UTF-8 is replaced
// with U+FFFD first, so what is presented is always valid text.
void FitCellText(std::string& text, std::uint32_t limit);
