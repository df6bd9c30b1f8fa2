// Where the program lives: TARVOLENT.INI, SQL.TXT and VONK.HLP are kept beside the executable.
#pragma once

#include <string>

// The directory of the running executable, without a final "/".
std::string ExecutableDirectory();
