// Where the program keeps its files on Linux: no drive letters, everything under the user's home.
#pragma once

#include <QString>

// Configuration root: $XDG_DATA_HOME/Zevra, default ~/.local/share/Zevra (no trailing "/").
QString ConfigRootFolder();

// The work path: ~/Zevra (no trailing "/").
QString DefaultWorkPath();
