/*
 * Keeps the program's settings in an INI file through one QSettings object. Reads fall back to the
 * caller's value when a key is absent; writes go to disk at once and report whether that worked.
 */
#include "monitor/ui/monitor_profile.h"

#include <QDir>
#include <QFileInfo>

#include "platform/ui/qt_text.h"

namespace {

// QSettings takes the part before the slash as the INI group: "CFG" and "DATA_PATH" give
// "CFG/DATA_PATH", stored as DATA_PATH under [CFG].
QString settingsKey(std::string_view section, std::string_view key) {
    return ui::qs(section) + '/' + ui::qs(key);
}

}  // namespace

MonitorProfile::MonitorProfile() : MonitorProfile(defaultFilePath()) {}

MonitorProfile::MonitorProfile(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

MonitorProfile::~MonitorProfile() = default;

QString MonitorProfile::defaultFilePath() {
    // The XDG rule: a relative XDG_CONFIG_HOME is ignored.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QFileInfo(base).isRelative()) base = QDir::homePath() + "/.config";
    // cleanPath removes the double slash left when the base ends in one.
    return QDir::cleanPath(base + "/PLENVAR/SOVEK-RZ-MON.ini");
}

QString MonitorProfile::filePath() const {
    return settings_->fileName();
}

std::string MonitorProfile::getProfileString(std::string_view section, std::string_view key,
                                             std::string_view fallback) const {
    const QVariant value = settings_->value(settingsKey(section, key));
    // Only a missing key gives the fallback; a key stored with an empty text returns that empty
    // text.
    if (!value.isValid()) return std::string(fallback);
    return value.toString().toStdString();
}

int MonitorProfile::getProfileInt(std::string_view section, std::string_view key, int fallback) const {
    const QVariant value = settings_->value(settingsKey(section, key));
    if (!value.isValid()) return fallback;
    bool ok = false;
    // INI values are read back as text, so the number is parsed here: " 2 " gives 2, while "2.5"
    // or "abc" gives the fallback.
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : fallback;
}

bool MonitorProfile::writeProfileString(std::string_view section, std::string_view key,
                                        std::string_view value) {
    settings_->setValue(settingsKey(section, key), ui::qs(value));
    // setValue alone changes only the copy in memory; without the sync, status() could not yet
    // show a failed write.
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

bool MonitorProfile::writeProfileInt(std::string_view section, std::string_view key, int value) {
    settings_->setValue(settingsKey(section, key), value);
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}
