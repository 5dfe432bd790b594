#include "ftp-tool/ui/file_list_form_layout.h"

#include <algorithm>

namespace ftptool {
namespace {

// The template's margins and gaps, in dialog units.
constexpr int kLeftMargin = 15;
constexpr int kRightMargin = 7;
constexpr int kTopMargin = 7;
constexpr int kSideGap = 6;         // between the two group boxes
constexpr int kButtonGapAbove = 6;  // between the boxes and the buttons
constexpr int kBottomMargin = 6;
// The buttons beside the line between the sides: from the right box's left edge, 删除 and
// 上传->> end 8 units apart to its left; <<-下载 starts 9 units to its right, 删除 13 after it.
constexpr int kUploadGap = 8;
constexpr int kDeleteLocalGap = 8;
constexpr int kDownloadGap = 9;
constexpr int kDeleteRemoteGap = 13;
// Inside a box: the room between its frame and what it holds, and between the controls.
constexpr int kInnerPaddingX = 4;
constexpr int kInnerPaddingY = 3;
constexpr int kControlGap = 4;
// The template's sizes of the controls, the least they take.
constexpr int kUpButtonWidth = 16;
constexpr int kUpButtonHeight = 12;
constexpr int kPathHeight = 12;
constexpr int kButtonWidth = 43;
constexpr int kButtonHeight = 14;
// The least a list and a path combo shrink to: a list of a few rows and a name column's width.
constexpr int kListLeastWidth = 100;
constexpr int kListLeastHeight = 40;
constexpr int kPathLeastWidth = 60;

// The metrics in pixels, each control no smaller than the template makes it.
struct Pixels {
    int left, right, top, sideGap, buttonGapAbove, bottom;
    int uploadGap, deleteLocalGap, downloadGap, deleteRemoteGap;
    int padX, padY, gapX, gapY;
    QSize up;
    int pathHeight;
    QSize deleteLocal, upload, download, deleteRemote;
    int buttonHeight;
    int rowHeight;
    QSize listLeast;
    int pathLeastWidth;
    QMargins frame;
};

Pixels pixelsOf(const FileListFormMetrics& m) {
    const auto x = [&](int dlu) { return ui::dluToPixelsX(dlu, m.units); };
    const auto y = [&](int dlu) { return ui::dluToPixelsY(dlu, m.units); };
    const QSize button(x(kButtonWidth), y(kButtonHeight));
    Pixels p{};
    p.left = x(kLeftMargin);
    p.right = x(kRightMargin);
    p.top = y(kTopMargin);
    p.sideGap = x(kSideGap);
    p.buttonGapAbove = y(kButtonGapAbove);
    p.bottom = y(kBottomMargin);
    p.uploadGap = x(kUploadGap);
    p.deleteLocalGap = x(kDeleteLocalGap);
    p.downloadGap = x(kDownloadGap);
    p.deleteRemoteGap = x(kDeleteRemoteGap);
    p.padX = x(kInnerPaddingX);
    p.padY = y(kInnerPaddingY);
    p.gapX = x(kControlGap);
    p.gapY = y(kControlGap);
    p.up = m.upButton.expandedTo(QSize(x(kUpButtonWidth), y(kUpButtonHeight)));
    p.pathHeight = std::max(m.pathHeight, y(kPathHeight));
    p.deleteLocal = m.deleteLocal.expandedTo(button);
    p.upload = m.upload.expandedTo(button);
    p.download = m.download.expandedTo(button);
    p.deleteRemote = m.deleteRemote.expandedTo(button);
    p.buttonHeight =
        std::max({p.deleteLocal.height(), p.upload.height(), p.download.height(), p.deleteRemote.height()});
    p.rowHeight = std::max(p.up.height(), p.pathHeight);
    p.listLeast = QSize(x(kListLeastWidth), y(kListLeastHeight));
    p.pathLeastWidth = x(kPathLeastWidth);
    p.frame = m.groupFrame;
    return p;
}

// What a box takes around what it holds.
int boxFrameWidth(const Pixels& p) {
    return p.frame.left() + p.frame.right() + 2 * p.padX;
}
int boxFrameHeight(const Pixels& p) {
    return p.frame.top() + p.frame.bottom() + 2 * p.padY;
}

// The buttons' run left of the line between the sides (from 删除's left edge), and right of it.
int leftRun(const Pixels& p) {
    return p.deleteLocal.width() + p.deleteLocalGap + p.upload.width() + p.uploadGap;
}
int rightRun(const Pixels& p) {
    return p.downloadGap + p.download.width() + p.deleteRemoteGap + p.deleteRemote.width();
}

QSize leastSize(const Pixels& p) {
    const int outside = p.left + p.right + p.sideGap;
    const int boxWidth =
        boxFrameWidth(p) + std::max(p.listLeast.width(), p.up.width() + p.gapX + p.pathLeastWidth);
    // The boxes share the width alike, so the line between the sides stands half their width
    // after the left margin and the gap: each button run keeps the room of the right margin from
    // the view's edge on its side.
    const int forLeftRun = 2 * std::max(0, leftRun(p) + p.right - p.left - p.sideGap);
    const int forRightRun = 2 * rightRun(p);
    const int width = outside + std::max({2 * boxWidth, forLeftRun, forRightRun});
    const int height = p.top + boxFrameHeight(p) + p.rowHeight + p.gapY + p.listLeast.height() +
                       p.buttonGapAbove + p.buttonHeight + p.bottom;
    return QSize(width, height);
}

// The up button, the path combo and the list inside `box`.
void layoutSide(const QRect& box, const Pixels& p, QRect& up, QRect& path, QRect& list) {
    const QRect inner = box.marginsRemoved(p.frame).adjusted(p.padX, p.padY, -p.padX, -p.padY);
    up = QRect(inner.left(), inner.top() + (p.rowHeight - p.up.height()) / 2, p.up.width(), p.up.height());
    const int pathLeft = up.left() + up.width() + p.gapX;
    path = QRect(pathLeft, inner.top() + (p.rowHeight - p.pathHeight) / 2,
                 inner.left() + inner.width() - pathLeft, p.pathHeight);
    const int listTop = inner.top() + p.rowHeight + p.gapY;
    list = QRect(inner.left(), listTop, inner.width(), inner.top() + inner.height() - listTop);
}

}  // namespace

QSize fileListFormLeastSize(const FileListFormMetrics& metrics) {
    return leastSize(pixelsOf(metrics));
}

FileListFormRects layoutFileListForm(QSize size, const FileListFormMetrics& metrics) {
    const Pixels p = pixelsOf(metrics);
    const QSize view = size.expandedTo(leastSize(p));
    const int boxesWidth = view.width() - p.left - p.right - p.sideGap;
    const int localWidth = boxesWidth / 2;
    const int buttonTop = view.height() - p.bottom - p.buttonHeight;
    const int boxBottom = buttonTop - p.buttonGapAbove;  // exclusive
    FileListFormRects r;
    r.localGroup = QRect(p.left, p.top, localWidth, boxBottom - p.top);
    const int split = p.left + localWidth + p.sideGap;
    r.remoteGroup = QRect(split, p.top, boxesWidth - localWidth, boxBottom - p.top);
    layoutSide(r.localGroup, p, r.localUp, r.localPath, r.localList);
    layoutSide(r.remoteGroup, p, r.remoteUp, r.remotePath, r.remoteList);

    const auto button = [&](int left, QSize s) { return QRect(left, buttonTop, s.width(), p.buttonHeight); };
    r.upload = button(split - p.uploadGap - p.upload.width(), p.upload);
    r.deleteLocal = button(r.upload.left() - p.deleteLocalGap - p.deleteLocal.width(), p.deleteLocal);
    r.download = button(split + p.downloadGap, p.download);
    r.deleteRemote = button(r.download.left() + r.download.width() + p.deleteRemoteGap, p.deleteRemote);
    return r;
}

}  // namespace ftptool
