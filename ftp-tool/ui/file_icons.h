// Small icons of the file lists from the desktop's icon theme: a local entry's icon from its
// path (QFileIconProvider), a remote file's from the MIME type its name suggests (by extension
// only, nothing is read), cached per extension. GUI thread only.
#pragma once

#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QString>

namespace ftptool {

class FileIcons {
  public:
    QIcon folder() const;
    QIcon local(const QString& path) const;
    // The icon of a remote file of this name; a null icon when the theme has none.
    QIcon remote(const QString& name);

  private:
    QFileIconProvider provider_;
    QMimeDatabase mimes_;
    QHash<QString, QIcon> byExtension_;
};

}  // namespace ftptool
