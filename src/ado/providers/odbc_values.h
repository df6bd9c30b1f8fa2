// How the ODBC provider turns the text a driver gives for a value into the program's text and
// variant. Every value but binary crosses the driver boundary as text, so that what the driver
// hands out is what the database holds; only here, for display, do numbers take the one form
// all providers write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ado/variant.h"

namespace ado::detail {

enum class OdbcForm : std::uint8_t {
    Text,     // as it is (made valid UTF-8): text, dates, decimals, GUIDs, intervals...
    Integer,  // an integer column: the text as it is; an Integer variant when it is one
    Real,     // a floating column: the shortest text that reads back the same, when a number
    Boolean,  // a bit column: "True"/"False" for an integer, else the text as it is
    Binary,   // the bytes: 0x and hex digits
};

// Appends the program's text of the value whose driver text (or bytes) is `value`.
void AppendOdbcValueText(OdbcForm form, std::string_view value, std::string& out);
// The variant of that value; its text is the one AppendOdbcValueText appends.
Variant OdbcValueVariant(OdbcForm form, std::string_view value);

// A driver that writes numbers with the decimal point of the program's locale (psqlODBC does):
// the first `point` of `text` back to '.'.
void RestoreDecimalPoint(std::string& text, char point);

}  // namespace ado::detail
