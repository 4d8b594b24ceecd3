// The settings store on QSettings.
#include "settings_store.h"

#include <QSettings>
#include <QVariant>

namespace ui {

namespace {
constexpr const char* kFirstStartKey = "Quorvane/首次启动";

} // namespace

QString readFirstStartFlag() {
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Talbrisk", "小游戏");
    const QVariant value = settings.value(kFirstStartKey);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

void writeFirstStartFlag(const QString& value) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Talbrisk", "小游戏");
    settings.setValue(kFirstStartKey, value);
    settings.sync(); // a failure is not reported: the rules then come again next time
}

} // namespace ui
