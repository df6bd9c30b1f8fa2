// Which control an Edit command acts on: the one that had the focus last (the view's
// m_nLastFocus: 1 the SQL editor, 2 the information box, 3 the history list).
#pragma once

enum class EditCommand { Undo, Cut, Copy, Paste };
enum class EditTarget { None, SqlEditor, InfoBox, HistoryEntry };

// The information box takes Undo and Copy, and Cut and Paste only while it can be edited; the
// history list has no text selection, so it takes Copy alone, of its selected entry.
EditTarget TargetOfEdit(EditCommand command, int lastFocus, bool infoBoxEditable);
