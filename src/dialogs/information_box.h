// The message box with the information icon, owned by no window.
#pragma once

#include <string>

// Shows `text` with the information icon and an OK button under `caption`, and waits for OK.
// The toolkit's native box on GTK 3 leaves the icon out, so the box is the toolkit's generic
// one, which draws the icon of the desktop's icon theme.
void ShowInformationBox(const std::string& text, const std::string& caption);

// The string table's message `stringId` in that box, under the program's title.
void ShowStringMessage(int stringId);
