/*
 * Builds the row-count phrases; only exactly 1 takes the singular, so 0 gives "0 rows".
 */
#include "query/result_texts.h"

std::string RowsText(std::uint64_t rows) {
    return std::to_string(rows) + (rows == 1 ? " row" : " rows");
}

std::string LimitCutText(std::uint64_t rowsShown) {
    return RowsText(rowsShown) + " shown, more exist: raise the limit in Settings or export";
}
