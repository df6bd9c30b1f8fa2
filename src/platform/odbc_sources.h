// The DSN list of the Connect dialog: the DSNs the ODBC driver manager knows (user and system),
// sorted as the dialog shows them.
#pragma once

#include <string>
#include <vector>

struct DsnEntry {
    std::string name;
    // The driver's description, as the driver manager returns it.
    std::string description;
};

// Sorted alphabetically without regard to case, as a sorted list control keeps them.
void SortListEntries(std::vector<DsnEntry>& entries);

// Clears `list` and refills it, sorted, from the driver manager (ODBC 3 environment,
// SQLDataSources first and next). When the environment cannot be allocated or set to ODBC 3
// the list stays as it was and the result is false. An enumeration that fails part-way keeps
// the names found so far.
bool FillDsnList(std::vector<DsnEntry>& list);
