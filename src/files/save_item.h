// The five things the Save command offers, and the Save menu command each one runs.
#pragma once

enum class SaveItemKind : int {
    Connection = 0,
    LastQuery = 1,
    AllQueries = 2,
    TableStructure = 3,
    AllTableStructures = 4,
};

// The command number of the Save menu item for the choice.
int SaveItemCommand(SaveItemKind kind);
