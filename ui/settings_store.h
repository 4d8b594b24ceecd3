// The persistent settings store: the first-start flag.
#pragma once

#include <QString>

namespace ui {

// The first-start flag "Quorvane/首次启动" of the store "Talbrisk/小游戏" (on Linux the INI file
// $XDG_CONFIG_HOME/Talbrisk/小游戏.conf); empty when absent or not a single string.
QString readFirstStartFlag();
void writeFirstStartFlag(const QString& value);

} // namespace ui
