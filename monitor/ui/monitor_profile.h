// The monitor's profile: the settings the original kept in the registry under the key
// "PLENVAR", as an INI file "$XDG_CONFIG_HOME/PLENVAR/SOVEK-RZ-MON.ini" (~/.config when
// XDG_CONFIG_HOME is not set or not absolute). Sections: "CFG" (DATA_PATH, SAVE_MODE,
// SAVE_TXT_FILE) and "Config" (CAL_EXE, ADMIN_USER).
//
// UI side only: the core receives the values as plain text and numbers. Texts are UTF-8.
// GUI thread only (QSettings is not shared between threads here).
#pragma once

#include <QSettings>
#include <QString>
#include <memory>
#include <string>
#include <string_view>

class MonitorProfile {
  public:
    static constexpr std::string_view kSectionCfg = "CFG";
    static constexpr std::string_view kSectionConfig = "Config";
    static constexpr std::string_view kKeyDataPath = "DATA_PATH";          // text, in "CFG"
    static constexpr std::string_view kKeySaveMode = "SAVE_MODE";          // integer, in "CFG"
    static constexpr std::string_view kKeySaveTextFile = "SAVE_TXT_FILE";  // integer, in "CFG"
    static constexpr std::string_view kKeyCalExe = "CAL_EXE";              // text, in "Config"
    // text, in "Config": the administrator user name ("zovu" when the profile has none)
    static constexpr std::string_view kKeyAdminUser = "ADMIN_USER";

    // The profile in the standard place.
    MonitorProfile();
    // The profile in the file `filePath` (tests).
    explicit MonitorProfile(const QString& filePath);
    ~MonitorProfile();
    MonitorProfile(const MonitorProfile&) = delete;
    MonitorProfile& operator=(const MonitorProfile&) = delete;

    // "$XDG_CONFIG_HOME/PLENVAR/SOVEK-RZ-MON.ini", read from the environment at each call.
    static QString defaultFilePath();
    QString filePath() const;

    // The value, or `fallback` when the profile has none (or, for integers, when the stored text
    // is not a whole number).
    std::string getProfileString(std::string_view section, std::string_view key,
                                 std::string_view fallback = {}) const;
    int getProfileInt(std::string_view section, std::string_view key, int fallback) const;

    // Stores the value and writes the file; false when the file could not be written.
    bool writeProfileString(std::string_view section, std::string_view key, std::string_view value);
    bool writeProfileInt(std::string_view section, std::string_view key, int value);

  private:
    std::unique_ptr<QSettings> settings_;
};
