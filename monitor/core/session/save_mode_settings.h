// The recorder's settings that the save-mode dialog edits and the profile keeps (section "CFG").
#pragma once

#include <string>

namespace monitor {

struct SaveModeSettings {
    std::string dataFolder;  // DATA_PATH, UTF-8
    int saveMode = 0;        // SAVE_MODE: 0 a new file each hour, 1 one continuous file
    int textExport = 0;      // SAVE_TXT_FILE: 1 writes per-channel text files too

    friend bool operator==(const SaveModeSettings&, const SaveModeSettings&) = default;
};

}  // namespace monitor
