// Which control each Edit command acts on, by the control that had the focus last.
#include "session/edit_target.h"

#include <gtest/gtest.h>

namespace {

TEST(EditTarget, EachCommandOnEachFocus) {
    using C = EditCommand;
    using T = EditTarget;
    struct Case {
        C command;
        int lastFocus;
        bool infoBoxEditable;
        T target;
    };
    const Case cases[] = {
        // The SQL editor takes all four.
        {C::Undo, 1, false, T::SqlEditor},
        {C::Cut, 1, false, T::SqlEditor},
        {C::Copy, 1, false, T::SqlEditor},
        {C::Paste, 1, false, T::SqlEditor},
        // The read-only information box gives nothing out and takes nothing in.
        {C::Undo, 2, false, T::InfoBox},
        {C::Copy, 2, false, T::InfoBox},
        {C::Cut, 2, false, T::None},
        {C::Paste, 2, false, T::None},
        {C::Cut, 2, true, T::InfoBox},
        {C::Paste, 2, true, T::InfoBox},
        // The history list copies its selected entry and does nothing else.
        {C::Copy, 3, false, T::HistoryEntry},
        {C::Undo, 3, false, T::None},
        {C::Cut, 3, true, T::None},
        {C::Paste, 3, true, T::None},
        // No focus yet, or another control.
        {C::Copy, 0, true, T::None},
        {C::Paste, 4, true, T::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TargetOfEdit(c.command, c.lastFocus, c.infoBoxEditable), c.target)
            << static_cast<int>(c.command) << " on " << c.lastFocus;
    }
}

}  // namespace
