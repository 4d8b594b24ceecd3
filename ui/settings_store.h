// The persistent settings store: the first-start flag.
#pragma once

#include <QString>
#include <QStringView>

namespace ui {

// The first-start flag "Quorvane/首次启动" of the store "Talbrisk/小游戏" (on Linux the INI file
// $XDG_CONFIG_HOME/Talbrisk/小游戏.conf); empty when absent or not a single string.
// The flag's value once the rules have been shown ("false"); any other value is a first start.
inline constexpr QStringView kRulesShown = u"假";
QString readFirstStartFlag();
void writeFirstStartFlag(const QString& value);

} // namespace ui
