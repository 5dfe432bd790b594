// The layout check over a window as built: what a user would see cut, hidden or unreachable.
//
// The window, with the room its frame takes (ui::kWindowFrameAllowance), fits the screen's
// available area: 1366×728 at scale 1 (a 1366×768 screen, a panel taking 40 pixels), 1536×824
// logical pixels at higher scales (a 1920×1080 screen at 1.25) (`layoutScreenArea`). A maximized
// window takes what the window system gives it: its least size and its normal size must fit.
//
// For every visible control of the window (descending through plain containers, tool bars,
// splitters, docks, the form of a scroll area and the like, but not into a control's own parts):
// - it lies inside its window's client area (inside its scroll area's form, when in one);
// - it overlaps none of its visible siblings (a group box and a control inside it excepted);
// - a control inside a group box stays off the box's frame line and its title;
// - a static text, push button, check box, radio button, group box title, every drop-down entry
//   and every column header of a list shows its whole text: the font's advance of the text fits
//   the control's contents rectangle (wrapped texts: every line fits and the lines fit in height);
// - a single-line edit filled with the longest text it may hold (its limit: digits in a number
//   edit, Chinese characters in a text edit; a 40-character file name in a path edit without a
//   limit) shows it whole or offers it whole as its tip (masked edits excepted); the check puts
//   the edit's own text back afterwards, telling no one;
// - a list that can hold more rows than it shows has a reachable vertical scroll bar.
// Controls the check does not know (a dialog's own grid) are checked by the inspectors given.
// A window may be left out of the screen, group frame and long text rules (`LayoutRule`) while
// it waits to be mended elsewhere; its test says which and why.
//
// Each fault names the window, the control (its template id when the window is a control set)
// and what is wrong. The check lets the event loop run its pending work first, so that it sees
// the window as the user does. GUI thread only; the window need not be shown.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/control_set.h"
#include "platform/ui/dialog_fit.h"
#include "platform/ui/edit_filter.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/whole_text_tip.h"
#include "support/layout_screen.h"

namespace testsupport {

// The rules a window may be left out of (bit flags).
enum LayoutRule : unsigned {
    kNoRuleLeftOut = 0,
    kScreenAreaRule = 1u << 0,  // the window with its frame fits the screen's available area
    kGroupFrameRule = 1u << 1,  // a control inside a group box stays off its frame and title
    kLongTextRule = 1u << 2,    // an edit shows its longest text whole or as its tip
};

// Reports one fault of `control`; the check adds the window's and the control's names.
using LayoutFaultSink = std::function<void(const std::string& fault)>;
// Checks a control the generic check does not know; returns false when it is none of its kind.
using ControlInspector = std::function<bool(const QWidget& control, const LayoutFaultSink& fault)>;

// A file name of 40 characters: what a path edit without a limit is filled with.
inline const QString kLongFileName = QStringLiteral("KOVRA_20261218_081000_BJT_HHZ_000001.evt");

namespace layout_detail {

// The text a button or static shows: "&x" is an underlined x, "&&" one ampersand.
inline QString shownText(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

inline std::string quoted(const QString& text) {
    return "\"" + ui::utf8(text) + "\"";
}

inline std::string sizeText(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// A widget the check treats as one control: it does not look at the widget's own parts.
inline bool isControl(const QWidget& w) {
    return qobject_cast<const QLabel*>(&w) != nullptr ||
           qobject_cast<const QAbstractButton*>(&w) != nullptr ||
           qobject_cast<const QComboBox*>(&w) != nullptr || qobject_cast<const QLineEdit*>(&w) != nullptr ||
           qobject_cast<const QAbstractScrollArea*>(&w) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(&w) != nullptr ||
           qobject_cast<const QProgressBar*>(&w) != nullptr ||
           qobject_cast<const QAbstractSlider*>(&w) != nullptr ||
           qobject_cast<const QTabBar*>(&w) != nullptr || qobject_cast<const QMenuBar*>(&w) != nullptr ||
           (qobject_cast<const QGroupBox*>(&w) != nullptr && w.findChildren<QWidget*>().isEmpty());
}

// An empty frame a template reserves for a widget put over it: it shows nothing.
inline bool isEmptyPlaceholder(const QWidget& w) {
    const auto* frame = qobject_cast<const QFrame*>(&w);
    return frame != nullptr && w.metaObject() == &QFrame::staticMetaObject &&
           frame->frameShape() == QFrame::NoFrame &&
           w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
}

// Whether `layout` or one of the layouts in it places `w`.
inline bool laidOutBy(const QLayout* layout, const QWidget& w) {
    if (layout == nullptr) return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == &w || laidOutBy(item->layout(), w)) return true;
    }
    return false;
}

inline QStyleOptionButton buttonOption(const QAbstractButton& b) {
    QStyleOptionButton opt;
    opt.initFrom(&b);
    opt.text = b.text();
    opt.icon = b.icon();
    opt.iconSize = b.iconSize();
    return opt;
}

class Walker {
  public:
    Walker(const QWidget& window, std::string windowName, const std::vector<ControlInspector>& inspectors,
           unsigned leftOut)
        : window_(window),
          windowName_(std::move(windowName)),
          inspectors_(inspectors),
          set_(dynamic_cast<const ui::ControlSet*>(&window)),
          leftOut_(leftOut) {}

    std::vector<std::string> run() {
        checkWindowSize();
        walk(window_, window_);
        return faults_;
    }

  private:
    // The control's id in the window's template, else its class and object name; its text when
    // it has one, so that anonymous statics are told apart.
    std::string name(const QWidget& w) const {
        std::string out;
        const ui::ControlSet* set = set_;
        for (const QWidget* p = w.parentWidget(); set == nullptr && p != nullptr; p = p->parentWidget())
            set = dynamic_cast<const ui::ControlSet*>(p);
        const int id = set != nullptr ? set->idOf(&w) : ui::kStaticId;
        if (id != ui::kStaticId) {
            out = "control " + std::to_string(id);
        } else {
            out = w.metaObject()->className();
            if (!w.objectName().isEmpty()) out += " " + ui::utf8(w.objectName());
        }
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(&w)) text = label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(&w)) text = button->text();
        if (const auto* box = qobject_cast<const QGroupBox*>(&w)) text = box->title();
        if (!text.isEmpty()) out += " " + quoted(shownText(text));
        return out;
    }

    void fault(const QWidget& w, const std::string& what) {
        faults_.push_back(windowName_ + ": " + name(w) + ": " + what);
    }

    void checkWindowSize() {
        if (!window_.isWindow() || (leftOut_ & kScreenAreaRule) != 0) return;
        if ((window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0) {
            // The window system gives a maximized window the screen's available area, its frame
            // included, whatever size the window had: it fits when it may be that small, and its
            // normal size (restored, or where nothing maximizes it) fits as well.
            checkFitsScreen(window_.minimumSize().expandedTo(window_.minimumSizeHint()),
                            "the maximized window's least size");
            checkFitsScreen(window_.normalGeometry().size(), "the maximized window's normal size");
            return;
        }
        checkFitsScreen(window_.size(), "the window");
    }

    void checkFitsScreen(QSize size, const std::string& what) {
        const QSize area = layoutScreenArea();
        const QSize framed = size.grownBy(ui::kWindowFrameAllowance);
        if (framed.width() <= area.width() && framed.height() <= area.height()) return;
        faults_.push_back(windowName_ + ": " + what + " is " + std::to_string(size.width()) + "x" +
                          std::to_string(size.height()) + ", with its frame " +
                          std::to_string(framed.width()) + "x" + std::to_string(framed.height()) +
                          ": larger than the screen's available area " + std::to_string(area.width()) + "x" +
                          std::to_string(area.height()));
    }

    // The form of a plain scroll area: its controls are checked against the form.
    static const QWidget* scrolledForm(const QWidget& w) {
        const auto* area = qobject_cast<const QScrollArea*>(&w);
        return area != nullptr && area->metaObject() == &QScrollArea::staticMetaObject ? area->widget()
                                                                                       : nullptr;
    }

    void walk(const QWidget& container, const QWidget& bounds) {
        std::vector<const QWidget*> shown;
        for (const QObject* child : container.children()) {
            const auto* w = qobject_cast<const QWidget*>(child);
            if (w == nullptr || w->isWindow() || !w->isVisibleTo(&window_) || isEmptyPlaceholder(*w))
                continue;
            shown.push_back(w);
        }
        for (const QWidget* w : shown) {
            checkInside(*w, bounds);
            if (const QWidget* form = scrolledForm(*w)) {
                walk(*form, *form);
                continue;
            }
            checkControl(*w);
            if (!isControl(*w)) walk(*w, bounds);
        }
        for (std::size_t i = 0; i < shown.size(); ++i) {
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                checkOverlap(*shown[i], *shown[j]);
                checkGroupFrame(*shown[i], *shown[j]);
                checkGroupFrame(*shown[j], *shown[i]);
            }
        }
    }

    void checkInside(const QWidget& w, const QWidget& bounds) {
        const QRect inBounds(w.mapTo(&bounds, QPoint(0, 0)), w.size());
        if (!bounds.rect().contains(inBounds))
            fault(w, std::string(&bounds == &window_ ? "outside the window's client area ("
                                                     : "outside its form (") +
                         sizeText(inBounds) + " in " + sizeText(bounds.rect()) + ")");
    }

    // Where group box `box` draws its frame line, in its own coordinates: found in its picture
    // (every style draws the line somewhere else), as the rectangle the line runs along and the
    // rectangle inside it. Empty when the box draws no line.
    struct FrameLine {
        QRect outer;
        QRect inner;
    };
    static FrameLine frameLine(const QGroupBox& box) {
        const QImage picture = const_cast<QGroupBox&>(box).grab().toImage();
        const int w = picture.width();
        const int h = picture.height();
        if (w < 8 || h < 8) return {};
        // Outside the line the box shows the window's ground, inside it its own fill (some
        // styles tint it); the line is what lies between.
        const QRgb ground = picture.pixel(w - 3, 0);
        const QRgb fill = picture.pixel(w / 2, h / 2);
        const auto line = [&](int x, int y) {
            return picture.pixel(x, y) != ground && picture.pixel(x, y) != fill;
        };
        // The top and bottom lines along a column right of any title, the sides along the middle
        // row; each line as thick as its run.
        const int column = w - 5;
        const int row = h / 2;
        int top = 0;
        while (top < h && !line(column, top)) ++top;
        int bottom = h - 1;
        while (bottom > top && !line(column, bottom)) --bottom;
        int left = 0;
        while (left < w && !line(left, row)) ++left;
        int right = w - 1;
        while (right > left && !line(right, row)) --right;
        if (top >= bottom || left >= right) return {};
        int innerTop = top;
        while (innerTop < bottom && line(column, innerTop)) ++innerTop;
        int innerBottom = bottom;
        while (innerBottom > innerTop && line(column, innerBottom)) --innerBottom;
        int innerLeft = left;
        while (innerLeft < right && line(innerLeft, row)) ++innerLeft;
        int innerRight = right;
        while (innerRight > innerLeft && line(innerRight, row)) --innerRight;
        // The picture may be drawn at a higher resolution than the box's pixels.
        const double ratio = picture.devicePixelRatio() > 0 ? picture.devicePixelRatio() : 1.0;
        const auto logical = [ratio](int x0, int y0, int x1, int y1) {
            return QRect(QPoint(static_cast<int>(x0 / ratio), static_cast<int>(y0 / ratio)),
                         QPoint(static_cast<int>(x1 / ratio), static_cast<int>(y1 / ratio)));
        };
        return {logical(left, top, right, bottom), logical(innerLeft, innerTop, innerRight, innerBottom)};
    }

    // A control inside group box `box` (siblings both) crossing the box's frame line or its title.
    void checkGroupFrame(const QWidget& boxWidget, const QWidget& w) {
        const auto* box = qobject_cast<const QGroupBox*>(&boxWidget);
        if (box == nullptr || !box->geometry().contains(w.geometry()) || (leftOut_ & kGroupFrameRule) != 0)
            return;
        const FrameLine line = frameLine(*box);
        if (line.outer.isNull()) return;
        const QPoint at = box->pos();
        const QRect r = w.geometry();
        if (r.intersects(line.outer.translated(at)) && !line.inner.translated(at).contains(r)) {
            fault(w, "crosses the frame line of group box " + name(*box) + " (" + sizeText(r) +
                         ", the line " + sizeText(line.outer.translated(at)) + ")");
            return;
        }
        if (box->title().isEmpty()) return;
        QStyleOptionGroupBox opt;
        opt.initFrom(box);
        opt.text = box->title();
        opt.textAlignment = box->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect label = box->style()
                                ->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box)
                                .translated(at);
        if (r.intersects(label))
            fault(w, "covers the title of group box " + name(*box) + " (" + sizeText(r) + ", the title " +
                         sizeText(label) + ")");
    }

    void checkOverlap(const QWidget& a, const QWidget& b) {
        const QRect ra = a.geometry();
        const QRect rb = b.geometry();
        if (!ra.intersects(rb)) return;
        // A group box frames the controls inside it.
        if (qobject_cast<const QGroupBox*>(&a) != nullptr && ra.contains(rb)) return;
        if (qobject_cast<const QGroupBox*>(&b) != nullptr && rb.contains(ra)) return;
        fault(a, "overlaps " + name(b) + " (" + sizeText(ra) + " and " + sizeText(rb) + ")");
    }

    // A fault unless a text of `needed` pixels fits in `room`.
    void checkFits(const QWidget& w, const QString& text, QSize needed, const QRect& room,
                   const std::string& what) {
        if (needed.width() <= room.width() && needed.height() <= room.height()) return;
        fault(w, what + " " + quoted(text) + " is cut: it needs " + std::to_string(needed.width()) + "x" +
                     std::to_string(needed.height()) + " pixels, the control shows " +
                     std::to_string(room.width()) + "x" + std::to_string(room.height()));
    }

    void checkControl(const QWidget& w) {
        for (const ControlInspector& inspect : inspectors_) {
            if (inspect(w, [this, &w](const std::string& what) { fault(w, what); })) return;
        }
        const QFontMetrics fm(w.font());
        if (const auto* label = qobject_cast<const QLabel*>(&w)) {
            if (label->text().isEmpty() || label->textFormat() == Qt::RichText) return;
            const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                              -label->margin(), -label->margin());
            const int flags = static_cast<int>(label->alignment()) |
                              (label->wordWrap() ? Qt::TextWordWrap : 0) | Qt::TextExpandTabs;
            const QString text = shownText(label->text());
            // The lines the text wraps into, each as high as the font (the leading between lines
            // included, below the last one not): the bounding rectangle rounds the font's height up.
            const QRect bounds = fm.boundingRect(room, flags, text);
            const int lines = std::max(1, (bounds.height() + fm.lineSpacing() / 2) / fm.lineSpacing());
            int height = lines * fm.lineSpacing() - fm.leading();
            // A label a layout sized (a message box's) was given the height of its lines as Qt
            // lays them out (lines of glyphs from a fallback font are taller than the label's
            // font says); a label placed by hand is held to the lines' full height.
            const QWidget* parent = label->parentWidget();
            if (parent != nullptr && laidOutBy(parent->layout(), *label))
                height = std::min(height, bounds.height());
            checkFits(w, text, QSize(bounds.width(), height), room, "text");
            return;
        }
        if (const auto* box = qobject_cast<const QGroupBox*>(&w)) {
            if (box->title().isEmpty()) return;
            QStyleOptionGroupBox opt;
            opt.initFrom(box);
            opt.text = box->title();
            opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            const QRect label =
                box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
            const QString text = shownText(box->title());
            const QRect room(label.x(), label.y(), box->width() - label.x(), label.height());
            checkFits(w, text, QSize(fm.horizontalAdvance(text), fm.height()), room, "title");
            return;
        }
        if (const auto* button = qobject_cast<const QAbstractButton*>(&w)) {
            checkButton(*button, fm);
            return;
        }
        if (const auto* combo = qobject_cast<const QComboBox*>(&w)) {
            QStyleOptionComboBox opt;
            opt.initFrom(combo);
            opt.editable = combo->isEditable();
            opt.frame = combo->hasFrame();
            const QRect room = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                              QStyle::SC_ComboBoxEditField, combo);
            for (int i = 0; i < combo->count(); ++i) {
                const QString text = combo->itemText(i);
                checkFits(w, text, QSize(fm.horizontalAdvance(text), fm.height()), room,
                          "entry " + std::to_string(i));
            }
            return;
        }
        if (const auto* view = qobject_cast<const QAbstractItemView*>(&w)) {
            checkList(*view);
            return;
        }
        if (const auto* edit = qobject_cast<const QLineEdit*>(&w)) {
            checkLongText(const_cast<QLineEdit&>(*edit));
            return;
        }
    }

    // The longest text `edit` may hold, or nothing when the check cannot tell: its limit in bytes
    // (a dialog's edit), or in characters (another edit).
    static QString longestText(const QLineEdit& edit) {
        const QChar chinese(0x6D4B);
        if (const auto* filter = qobject_cast<const ui::EditFilter*>(edit.validator())) {
            const std::size_t limit = filter->limits().maxBytes;
            const auto count = static_cast<qsizetype>(limit);
            if (filter->limits().digitsOnly) return limit > 0 ? QString(count, QLatin1Char('8')) : QString();
            if (filter->limits().count == ui::TextCount::Utf8Bytes && !filter->limits().gbkOnly)
                return limit > 0 ? kLongFileName.left(count) : kLongFileName;
            if (limit == 0) return QString();
            // Chinese characters take two bytes each; an odd byte is a digit.
            return QString(count / 2, chinese) + (limit % 2 != 0 ? QStringLiteral("8") : QString());
        }
        return edit.maxLength() < 32767 ? QString(edit.maxLength(), chinese) : QString();
    }

    void checkLongText(QLineEdit& edit) {
        if (edit.echoMode() != QLineEdit::Normal || (leftOut_ & kLongTextRule) != 0) return;
        const QString text = longestText(edit);
        if (text.isEmpty() || !ui::lineEditCutsText(edit, text)) return;
        const QString own = edit.text();
        {
            const QSignalBlocker quiet(&edit);
            edit.setText(text);
        }
        const QPoint centre = edit.rect().center();
        QHelpEvent help(QEvent::ToolTip, centre, edit.mapToGlobal(centre));
        QCoreApplication::sendEvent(&edit, &help);
        const bool tip = edit.toolTip() == text ||
                         (QToolTip::isVisible() && QToolTip::text().contains(text.toHtmlEscaped()));
        QToolTip::hideText();
        {
            const QSignalBlocker quiet(&edit);
            edit.setText(own);
        }
        if (!tip)
            fault(edit, "cuts its longest text " + quoted(text) + " (" + std::to_string(text.size()) +
                            " characters) without an ellipsis or a tip");
    }

    void checkButton(const QAbstractButton& button, const QFontMetrics& fm) {
        const QString text = shownText(button.text());
        if (text.isEmpty()) return;
        const QStyleOptionButton opt = buttonOption(button);
        QRect room;
        int iconWidth = 0;
        if (qobject_cast<const QCheckBox*>(&button) != nullptr) {
            room = button.style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, &button);
        } else if (qobject_cast<const QRadioButton*>(&button) != nullptr) {
            room = button.style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, &button);
        } else if (const auto* tool = qobject_cast<const QToolButton*>(&button)) {
            if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly) return;
            if (tool->sizeHint().width() > tool->width())
                fault(button, "text " + quoted(text) + " is cut: the button needs " +
                                  std::to_string(tool->sizeHint().width()) + " pixels, it is " +
                                  std::to_string(tool->width()));
            return;
        } else {
            room = qobject_cast<const QPushButton*>(&button) != nullptr
                       ? button.style()->subElementRect(QStyle::SE_PushButtonContents, &opt, &button)
                       : button.contentsRect();
            if (!button.icon().isNull()) iconWidth = button.iconSize().width() + 4;
        }
        checkFits(button, text, QSize(fm.horizontalAdvance(text) + iconWidth, fm.height()), room, "text");
    }

    void checkList(const QAbstractItemView& view) {
        const QHeaderView* header = nullptr;
        if (const auto* tree = qobject_cast<const QTreeView*>(&view)) {
            if (!tree->isHeaderHidden()) header = tree->header();
        } else if (const auto* table = qobject_cast<const QTableView*>(&view)) {
            if (table->horizontalHeader()->isVisibleTo(&view)) header = table->horizontalHeader();
        }
        if (header != nullptr && header->model() != nullptr) {
            const QFontMetrics hfm(header->font());
            const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int section = 0; section < header->count(); ++section) {
                if (header->isSectionHidden(section) || header->sectionSize(section) == 0) continue;
                const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
                if (text.isEmpty()) continue;
                const QRect room(0, 0, header->sectionSize(section) - margin, header->height());
                checkFits(view, text, QSize(hfm.horizontalAdvance(text), hfm.height()), room,
                          "column " + std::to_string(section) + " header");
            }
        }
        const QScrollBar* bar = view.verticalScrollBar();
        if (view.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
            fault(view, "has no vertical scroll bar: rows below the last one shown cannot be reached");
        } else if (bar != nullptr && bar->maximum() > bar->minimum() && !bar->isVisibleTo(&window_)) {
            fault(view, "holds more rows than it shows but its vertical scroll bar is hidden");
        }
    }

    const QWidget& window_;
    std::string windowName_;
    const std::vector<ControlInspector>& inspectors_;
    const ui::ControlSet* set_;
    unsigned leftOut_;
    std::vector<std::string> faults_;
};

}  // namespace layout_detail

// Every fault of `window`'s layout, each "<windowName>: <control>: <fault>"; empty when sound.
// `leftOut`: the rules (LayoutRule flags) the window is not checked against.
inline std::vector<std::string> layoutFaults(const QWidget& window, const std::string& windowName,
                                             const std::vector<ControlInspector>& inspectors = {},
                                             unsigned leftOut = kNoRuleLeftOut) {
    // Scroll areas show or hide their bars in a later pass of the event loop, as the user sees them.
    QCoreApplication::processEvents();
    return layout_detail::Walker(window, windowName, inspectors, leftOut).run();
}

}  // namespace testsupport
