// The texts of the result area's own commands: the right-click menus of the result list and
// the result text box, Copy, Export and the record-limit note. Window code takes them from
// here.
#pragma once

#include <cstdint>
#include <string>

// The right-click menus.
inline constexpr const char* kMenuCopy = "Copy\tCtrl+C";
inline constexpr const char* kMenuCopyValuesOnly = "Copy values only";
inline constexpr const char* kMenuSelectAll = "Select all\tCtrl+A";
inline constexpr const char* kMenuExportCsv = "Export as CSV...";
inline constexpr const char* kMenuExportTsv = "Export as TSV...";

// "1 row", "70 rows".
std::string RowsText(std::uint64_t rows);

// The status pane after a run that the record limit cut: "70 rows shown, more exist: raise the
// limit in Settings or export".
std::string LimitCutText(std::uint64_t rowsShown);

// The status pane after a copy that could not give every value whole.
inline constexpr const char* kCopyCutText =
    "Some values were copied cut to the value-length limit: export for the whole values";

// The export's file dialog: its filters and the name it offers.
inline constexpr const char* kExportCsvFilter = "CSV files (*.csv)|*.csv|All files (*)|*";
inline constexpr const char* kExportTsvFilter = "TSV files (*.tsv)|*.tsv|All files (*)|*";
inline constexpr const char* kExportCsvFileName = "result.csv";
inline constexpr const char* kExportTsvFileName = "result.tsv";

// When there is nothing to export: no run has shown a result yet, or its rows were removed.
inline constexpr const char* kNothingToExportText = "There is no result to export";
// The caption of the box that says why an export failed.
inline constexpr const char* kExportFailedCaption = "Export failed";
