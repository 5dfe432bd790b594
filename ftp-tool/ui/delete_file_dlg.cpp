/*
 * Shows the records given to the constructor as a three-column list and asks for confirmation; the
 * dialog itself removes no file. The constructor builds the list and puts it in the template's
 * placeholder, and the rows are filled in when the dialog is initialised. Names in the first
 * column are drawn by a delegate that wraps them, and row heights come from the same text
 * rectangle and flags as the drawing. As those heights depend on the column's width, resizing it
 * lays the rows out again.
 */
#include "ftp-tool/ui/delete_file_dlg.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/ui/file_icons.h"
#include "platform/ui/outside_text.h"

namespace ftptool {
namespace {

using ui::ControlKind;

// Each rectangle is left, top, width, height. The list's placeholder lies inside the group box: 23
// to 302 across within 18 to 307, and 28 to 194 down within 16 to 199.
constexpr ui::ControlTemplate kControls[] = {
    {ui::IDOK, ControlKind::PushButton, "确定", {75, 218, 50, 14}, ui::kDefault},
    {ui::IDCANCEL, ControlKind::PushButton, "取消", {205, 218, 50, 14}},
    {CDeleteFile::kGroupId, ControlKind::GroupBox, "删除以下文件", {18, 16, 289, 183}},
    {CDeleteFile::kListId, ControlKind::Placeholder, "", {23, 28, 279, 166}},
};

constexpr ui::DialogTemplate kTemplate{182, "删除文件", 325, 247, kControls, "MS Shell Dlg", 8};

// Used both to measure and to draw; if the two differed, a row could be too low for its lines.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWrapAnywhere;

// The name column shows every name whole: a name wider than the column goes on over as many
// lines as it needs, broken anywhere (file names seldom have a space), and its row grows to
// hold them. The user sees what is about to go, extension and all, escaped as outside text.
class WrappedNameDelegate : public ui::OutsideTextDelegate {
  public:
    using ui::OutsideTextDelegate::OutsideTextDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // With the text emptied, the style draws just the background, selection and icon; the
        // name, copied above, is drawn over them with its own wrapping.
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        // The view uses the same painter for other cells, so the font and pen set here must not
        // outlast this one.
        painter->save();
        painter->setFont(opt.font);
        const bool selected = (opt.state & QStyle::State_Selected) != 0;
        painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(textRect(opt), kTextFlags, text);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize base = ui::OutsideTextDelegate::sizeHint(option, index);
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const auto* view = qobject_cast<const QTreeView*>(opt.widget);
        // Without a tree view there is no column width to wrap to, so the ordinary hint stands.
        if (view == nullptr) return base;
        opt.rect = QRect(0, 0, view->columnWidth(index.column()), base.height());
        const QRect room = textRect(opt);
        // The width is kept to at least 1 for a column narrower than its icon and margins; the
        // large height leaves the wrapped lines room to run on.
        const QRect needed = opt.fontMetrics.boundingRect(QRect(0, 0, std::max(room.width(), 1), 100000),
                                                          kTextFlags, opt.text);
        // The part of the base height that is not text room is added to the wrapped text. With a
        // base of 20, a room of 18 and text needing 48, the row becomes 48 + 20 - 18 = 50; a name
        // needing 18 or less keeps 20.
        return QSize(base.width(), std::max(base.height(), needed.height() + base.height() - room.height()));
    }

  private:
    // The style's text rectangle less the margin kept on either side; a focus frame metric of 2
    // gives a margin of 3, so the text gets 6 pixels less width.
    static QRect textRect(const QStyleOptionViewItem& opt) {
        QStyleOptionViewItem measured(opt);
        measured.features &= ~QStyleOptionViewItem::WrapText;
        const QWidget* widget = opt.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        return style->subElementRect(QStyle::SE_ItemViewItemText, &measured, widget)
            .adjusted(margin, 0, -margin, 0);
    }
};

}  // namespace

CDeleteFile::CDeleteFile(std::vector<FileListRecord> records, bool isLocal, QWidget* parent)
    : ui::Dialog(kTemplate, parent), records_(std::move(records)), isLocal_(isLocal) {
    fileList_ = new QTreeWidget(this);
    fileList_->setColumnCount(3);
    fileList_->setHeaderLabels({QString::fromUtf8(ftpToolString(kNameColumnString)),
                                QString::fromUtf8(ftpToolString(kSizeColumnString)),
                                QString::fromUtf8(ftpToolString(kTimeColumnString))});
    fileList_->setColumnWidth(0, 180);
    fileList_->setColumnWidth(1, 100);
    fileList_->setColumnWidth(2, 180);
    fileList_->setRootIsDecorated(false);
    fileList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Names come from the server or the disk: shown escaped, kept as they are in the rows.
    fileList_->setItemDelegate(new ui::OutsideTextDelegate(fileList_));
    // A column's delegate takes precedence over the view's, so the one set above serves the size
    // and time columns. A view does not own its delegates; the list as their parent deletes them.
    fileList_->setItemDelegateForColumn(0, new WrappedNameDelegate(fileList_));
    // Rows follow the name column's width.
    connect(fileList_->header(), &QHeaderView::sectionResized, fileList_, [this](int section) {
        // The other columns' widths play no part in the wrapping, so only the name column costs a
        // new layout.
        if (section == 0) fileList_->doItemsLayout();
    });
    replaceItem(kListId, fileList_);
}

bool CDeleteFile::onInitDialog() {
    FillFileList();
    return ui::Dialog::onInitDialog();
}

void CDeleteFile::FillFileList() {
    // Emptied first, so that filling again does not double the rows.
    fileList_->clear();
    FileIcons icons;
    for (const FileListRecord& r : records_) {
        // Constructing the item with the list as parent appends it, so the rows keep the order of
        // the records and belong to the list.
        auto* item = new QTreeWidgetItem(fileList_);
        item->setText(0, QString::fromStdString(r.name));
        item->setText(1, QString::fromStdString(r.sizeText));
        item->setText(2, QString::fromStdString(r.timeText));
        // Remote rows have no local path to look up, so they bring their icon in the record.
        item->setIcon(0, isLocal_ ? icons.local(QString::fromStdString(r.path)) : r.icon);
    }
}

}  // namespace ftptool
