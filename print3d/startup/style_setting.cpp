/*
 * Writes and reads the window style name in the native per-user settings store, under one fixed
 * organisation and key.
 */
#include "print3d/startup/style_setting.h"

#include <QSettings>

namespace print3d {
namespace {

constexpr const char* kOrganisation = "Kavrel3D";
constexpr const char* kStyleKey = "Style";

} // namespace

void StoreStyleName(const QString& styleName) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kOrganisation);
    settings.setValue(kStyleKey, styleName);
    // sync writes at once, so status reports this write; a failure then throws with the settings
    // file's name.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw StyleSettingError("Cannot store the style in " + settings.fileName().toStdString());
}

QString StoredStyleName() {
    // A missing key gives an empty QVariant, so the result is an empty string.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kOrganisation)
        .value(kStyleKey)
        .toString();
}

} // namespace print3d
