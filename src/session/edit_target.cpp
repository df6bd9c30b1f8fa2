/*
 * Maps the control that last had the focus and the chosen Edit command to the control that acts,
 * giving None for focus numbers outside 1 to 3.
 */
#include "session/edit_target.h"

EditTarget TargetOfEdit(EditCommand command, int lastFocus, bool infoBoxEditable) {
    switch (lastFocus) {
        case 1:
            return EditTarget::SqlEditor;
        case 2: {
            const bool changes = command == EditCommand::Cut || command == EditCommand::Paste;
            return changes && !infoBoxEditable ? EditTarget::None : EditTarget::InfoBox;
        }
        case 3:
            return command == EditCommand::Copy ? EditTarget::HistoryEntry : EditTarget::None;
        default:
            return EditTarget::None;
    }
}
