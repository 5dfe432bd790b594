// The download options (dialog 183): the output formats of the recorder files a download brings
// ("EVT", "分道文本文件", "SAC") and the output folder, which must not be empty. OK makes an output
// folder that is not there yet; one that cannot be made (string 168 with the system's reason)
// keeps the dialog open. GUI thread only.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

namespace ftptool {

class CDownloadFile : public ui::Dialog {
    Q_OBJECT
  public:
    static constexpr int kOutputFolderId = 1025;
    static constexpr int kEvtId = 1029;
    static constexpr int kTextId = 1030;
    static constexpr int kSacId = 1031;
    static constexpr int kBrowseId = 1032;

    explicit CDownloadFile(QWidget* parent = nullptr);

    // After OK.
    int writeText = 0;
    int writeEvt = 0;
    int writeSac = 0;
    std::string outputFolder;

  protected:
    void doDataExchange(ui::DataExchange& dx) override;
    void onOK() override;

  private:
    void BrowseOutputFolder();
};

}  // namespace ftptool
