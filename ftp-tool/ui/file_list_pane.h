// What the main frame needs of the file-list view in its upper pane: the widget, the local
// folder text it keeps in "locdir" when it closes, and the file commands of the menu and the
// toolbar. The view implements it (and ftptool::FileView for the session); until a pane is set
// the frame shows an empty placeholder and the file commands stay disabled. GUI thread only.
#pragma once

#include <string>

class QWidget;

namespace ftptool {

class FileListPane {
  public:
    virtual ~FileListPane() = default;

    virtual QWidget* widget() = 0;
    // The local folder the view shows (UTF-8); empty when none.
    virtual std::string GetLocalPathText() const = 0;

    virtual void OnDeleteLocalFiles() = 0;
    virtual void OnDeleteRemoteFiles() = 0;
    virtual void OnRefreshLocalFolder() = 0;
    virtual void OnRefreshRemoteFolder() = 0;
    virtual void OnUploadFiles() = 0;
    virtual void OnDownloadFiles() = 0;
};

}  // namespace ftptool
