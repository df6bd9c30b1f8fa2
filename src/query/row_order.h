// The order in which the result list shows its rows after a click on a column header. The rows
// themselves stay in the order the statement returned them (Copy Record, the text
// presentations and Export read them so); only a list of row numbers is sorted.
#pragma once

#include <string_view>
#include <vector>

#include "query/result_rows.h"

// Row numbers of `rows` ordered by `column`: NULL first, then numbers by their value, then
// every other text by its characters (code point order); equal cells keep the order of the
// rows. Descending reverses it (other texts first, NULL last), equal cells still in the order
// of the rows. The cell's whole value decides where it was kept. A column out of range gives the
// rows in their own order.
std::vector<long> SortedRowOrder(const CResultRows& rows, long column, bool ascending);

// True when `text` is a decimal number as the providers write them: an optional sign, digits
// with an optional fraction, an optional exponent ("12", "-0.5", "1e+20"); no blanks.
bool IsNumberText(std::string_view text);
