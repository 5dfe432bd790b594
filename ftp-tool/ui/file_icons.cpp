#include "ftp-tool/ui/file_icons.h"

#include <QFileInfo>
#include <QMimeType>

namespace ftptool {

QIcon FileIcons::folder() const {
    return provider_.icon(QFileIconProvider::Folder);
}

QIcon FileIcons::local(const QString& path) const {
    return provider_.icon(QFileInfo(path));
}

QIcon FileIcons::remote(const QString& name) {
    const QString extension = QFileInfo(name).suffix().toLower();
    const auto cached = byExtension_.constFind(extension);
    if (cached != byExtension_.constEnd()) return *cached;
    const QMimeType type = mimes_.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull()) icon = provider_.icon(QFileIconProvider::File);
    byExtension_.insert(extension, icon);
    return icon;
}

}  // namespace ftptool
