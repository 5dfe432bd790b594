// The conversion options of a download run, as the download options dialog gives them: which
// outputs to make from each downloaded recorder file, and where. The view puts them in the run's
// job; the download worker hands them to the converter once, when the run starts.
#pragma once

#include <string>

namespace ftptool {

struct ConvertOptions {
    bool convertEvt = false;   // "EVT": the "digital event" file
    bool convertSac = false;   // "SAC": one SAC file per channel
    bool convertText = false;  // "分道文本文件": one text file per channel
    std::string outputFolder;  // UTF-8 path; the outputs go to its EVT, SAC and ASC folders

    bool any() const { return convertEvt || convertSac || convertText; }
};

}  // namespace ftptool
