#include "ftp-tool/ui/file_icons.h"

#include <QFileInfo>
#include <QMimeType>

namespace ftptool {

QIcon FileIcons::folder() {
    if (folder_.isNull()) folder_ = provider_.icon(QFileIconProvider::Folder);
    return folder_;
}

QIcon FileIcons::local(const QString& path) const {
    return provider_.icon(QFileInfo(path));
}

QIcon FileIcons::byName(const QString& name) {
    // What follows the last "." of the name's last part (QFileInfo::suffix, without building one
    // for every row painted).
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot > name.lastIndexOf(u'/') ? name.mid(dot + 1).toLower() : QString();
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
