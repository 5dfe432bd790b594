// Small icons of the file lists from the desktop's icon theme, a small set shared by the rows:
// the folder icon, and a file's icon from the MIME type its name suggests (by extension only,
// nothing is read), cached per extension. A local path's own icon (QFileIconProvider) serves the
// path combos and the delete confirmation. GUI thread only.
#pragma once

#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QString>
#include <string_view>

namespace ftptool {

class FileIcons {
  public:
    QIcon folder();
    QIcon local(const QString& path) const;
    // The icon of a file of this name (UTF-8), local or remote: the theme's icon of its type, else
    // the platform's file icon. Only the extension is converted to look the cache up.
    QIcon byName(std::string_view name);

  private:
    QFileIconProvider provider_;
    QMimeDatabase mimes_;
    QIcon folder_;
    QHash<QString, QIcon> byExtension_;
};

}  // namespace ftptool
