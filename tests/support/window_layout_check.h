// The layout check over a window as built: what a user would see cut, hidden or unreachable.
//
// For every visible control of the window (descending through plain containers, tool bars,
// splitters, docks and the like, but not into a control's own parts):
// - it lies inside its window's client area;
// - it overlaps none of its visible siblings (a group box and a control inside it excepted);
// - a static text, push button, check box, radio button, group box title, every drop-down entry
//   and every column header of a list shows its whole text: the font's advance of the text fits
//   the control's contents rectangle (wrapped texts: every line fits and the lines fit in height);
// - a list that can hold more rows than it shows has a reachable vertical scroll bar.
// Controls the check does not know (a dialog's own grid) are checked by the inspectors given.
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
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/control_set.h"
#include "platform/ui/qt_text.h"

namespace testsupport {

// Reports one fault of `control`; the check adds the window's and the control's names.
using LayoutFaultSink = std::function<void(const std::string& fault)>;
// Checks a control the generic check does not know; returns false when it is none of its kind.
using ControlInspector = std::function<bool(const QWidget& control, const LayoutFaultSink& fault)>;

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
    Walker(const QWidget& window, std::string windowName, const std::vector<ControlInspector>& inspectors)
        : window_(window),
          windowName_(std::move(windowName)),
          inspectors_(inspectors),
          set_(dynamic_cast<const ui::ControlSet*>(&window)) {}

    std::vector<std::string> run() {
        walk(window_);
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

    void walk(const QWidget& container) {
        std::vector<const QWidget*> shown;
        for (const QObject* child : container.children()) {
            const auto* w = qobject_cast<const QWidget*>(child);
            if (w == nullptr || w->isWindow() || !w->isVisibleTo(&window_) || isEmptyPlaceholder(*w))
                continue;
            shown.push_back(w);
        }
        for (const QWidget* w : shown) {
            checkInside(*w);
            checkControl(*w);
            if (!isControl(*w)) walk(*w);
        }
        for (std::size_t i = 0; i < shown.size(); ++i) {
            for (std::size_t j = i + 1; j < shown.size(); ++j) checkOverlap(*shown[i], *shown[j]);
        }
    }

    void checkInside(const QWidget& w) {
        const QRect inWindow(w.mapTo(&window_, QPoint(0, 0)), w.size());
        if (!window_.rect().contains(inWindow))
            fault(w, "outside the window's client area (" + sizeText(inWindow) + " in " +
                         sizeText(window_.rect()) + ")");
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
            checkFits(w, text, QSize(bounds.width(), lines * fm.lineSpacing() - fm.leading()), room, "text");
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
    std::vector<std::string> faults_;
};

}  // namespace layout_detail

// Every fault of `window`'s layout, each "<windowName>: <control>: <fault>"; empty when sound.
inline std::vector<std::string> layoutFaults(const QWidget& window, const std::string& windowName,
                                             const std::vector<ControlInspector>& inspectors = {}) {
    // Scroll areas show or hide their bars in a later pass of the event loop, as the user sees them.
    QCoreApplication::processEvents();
    return layout_detail::Walker(window, windowName, inspectors).run();
}

}  // namespace testsupport
