/*
 * Maps each Save choice to its menu command, 32787 to 32791 in enum order; a value outside the
 * enum gives 0.
 */
#include "files/save_item.h"

int SaveItemCommand(SaveItemKind kind) {
    switch (kind) {
        case SaveItemKind::Connection:
            return 32787;
        case SaveItemKind::LastQuery:
            return 32788;
        case SaveItemKind::AllQueries:
            return 32789;
        case SaveItemKind::TableStructure:
            return 32790;
        case SaveItemKind::AllTableStructures:
            return 32791;
    }
    return 0;
}
