// Where a result goes: the result list, the result text box, or SQL.TXT.
#pragma once

enum class OutputDevice : int {
    List = 1,
    Text = 2,
    File = 3,
};
