#include "ftp-tool/ui/file_icons.h"

#include <QFileInfo>
#include <QMimeType>

#include "platform/ui/qt_text.h"

namespace ftptool {

QIcon FileIcons::folder() {
    if (folder_.isNull()) folder_ = provider_.icon(QFileIconProvider::Folder);
    return folder_;
}

QIcon FileIcons::local(const QString& path) const {
    return provider_.icon(QFileInfo(path));
}

QIcon FileIcons::byName(std::string_view name) {
    // What follows the last "." of the name's last part (QFileInfo::suffix, without building one
    // for every row painted); both marks are ASCII, so the bytes are searched as they stand.
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    const QString extension =
        dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)
            ? ui::qs(name.substr(dot + 1)).toLower()
            : QString();
    const auto cached = byExtension_.constFind(extension);
    if (cached != byExtension_.constEnd()) return *cached;
    const QMimeType type = mimes_.mimeTypeForFile(ui::qs(name), QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull()) icon = provider_.icon(QFileIconProvider::File);
    byExtension_.insert(extension, icon);
    return icon;
}

}  // namespace ftptool
