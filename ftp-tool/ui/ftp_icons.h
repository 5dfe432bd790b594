// The FTP tool's own pictures, drawn by the program (no bitmap of another program is used):
// the nine toolbar commands (32 × 32), the up-one-level bitmap 157 of the file lists (16 × 16 on
// the transparent colour RGB(254, 1, 254)) and the program's icon 128. GUI thread only.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace ftptool {

inline constexpr int kUpFolderBitmap = 157;
inline const QColor kBitmapTransparent{254, 1, 254};

// The icon of a toolbar command; an empty icon for other ids.
QIcon ftpCommandIcon(int id);
// Bitmap `id` of the program (157); a null image for other ids.
QImage ftpBitmap(int id);
// Icon 128: the program's own icon.
QPixmap ftpAppIcon(int size = 32);

}  // namespace ftptool
