// Where the controls of the file-list form (form 130) stand at a given size of the view.
//
// The two sides stand next to each other, each a group box ("本地", "服务器") of half the width
// that holds, inside its frame and below its title, a row of the up button and the path combo
// and, below that row, the list, which takes the rest of the box. The four buttons stand in a
// row below the boxes, beside the line between the two sides: 删除 and 上传->> to its left,
// <<-下载 and 删除 to its right. The margins around the boxes and the buttons' places are the
// template's, in its dialog units; the buttons, the up buttons and the combos' height are never
// smaller than the template makes them, and where the fonts in use make them larger (a taller
// button) they take that room from the lists.
//
// A view smaller than the template shrinks the lists (they scroll what they cannot show), down
// to the form's least size (`fileListFormLeastSize`): lists of a few rows and of a name column's
// width, every button whole. A larger view gives the width to both sides alike and the height to
// the lists.
//
// Pure geometry in pixels of the view; the view measures its controls and applies the result.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include "platform/ui/dialog_units.h"

namespace ftptool {

// What the form's controls need, measured at the fonts and style in use.
struct FileListFormMetrics {
    ui::DialogBaseUnits units;  // the form's dialog units
    QMargins groupFrame;        // what a group box's frame and title take of it
    QSize upButton;             // an up button's size
    int pathHeight = 0;         // a path combo's height
    // The sizes of the buttons 删除 (local), 上传->>, <<-下载 and 删除 (remote).
    QSize deleteLocal, upload, download, deleteRemote;
};

struct FileListFormRects {
    QRect localGroup, remoteGroup;
    QRect localUp, remoteUp;
    QRect localPath, remotePath;
    QRect localList, remoteList;
    QRect deleteLocal, upload, download, deleteRemote;
};

// The controls' rectangles in a view of `size` (no smaller than the least size).
FileListFormRects layoutFileListForm(QSize size, const FileListFormMetrics& metrics);

// The least size that shows every control whole, with lists of a few rows.
QSize fileListFormLeastSize(const FileListFormMetrics& metrics);

}  // namespace ftptool
