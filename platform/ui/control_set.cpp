/*
 * Builds the Qt widgets of a dialog template on a host widget and lets the program read, change
 * and operate them by control id. The constructor collects template problems, then build creates,
 * places and connects the controls and files them in entries_. Getters and setters find their
 * control through entry(), which records a wrong id or kind in problems_ and lets the caller
 * return a neutral value. Widget signals leave as an id and a code through notify_. The user
 * functions act as a person at the dialog would: they refuse hidden or disabled controls and leave
 * the reason in userError_.
 */
#include "platform/ui/control_set.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <algorithm>

#include "platform/ui/ip_address_edit.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/whole_text_tip.h"

namespace ui {
namespace {

// A static shows "&x" as an underlined x and "&&" as "&".
QString staticText(std::string_view text) {
    // An ampersand with a character after it is dropped and that character is kept, so "&Name"
    // gives "Name" and "A && B" gives "A & B". An ampersand at the very end stays, as nothing
    // follows it. No underline is produced here.
    const QString in = qs(text);
    QString out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == QLatin1Char('&') && i + 1 < in.size()) ++i;
        out += in[i];
    }
    return out;
}

// Check boxes and radios whose click only notifies (`kNotAuto`), and automatic radios that a
// click checks but never clears (the group's other radios are cleared by the set).
class TemplateCheckBox : public QCheckBox {
  public:
    TemplateCheckBox(const QString& text, bool automatic, QWidget* parent)
        : QCheckBox(text, parent), automatic_(automatic) {}

  protected:
    // Qt calls this during a click, before it emits clicked. A box that is not automatic therefore
    // still has its old state when the program is notified, and the program decides whether to
    // change it. Calls to setCheckState from code do not pass through here.
    void nextCheckState() override {
        if (!automatic_) return;
        if (!isTristate()) {
            setChecked(!isChecked());
            return;
        }
        // unchecked -> checked -> indeterminate -> unchecked, as the original's three-state box
        switch (checkState()) {
            case Qt::Unchecked:
                setCheckState(Qt::Checked);
                break;
            case Qt::Checked:
                setCheckState(Qt::PartiallyChecked);
                break;
            case Qt::PartiallyChecked:
                setCheckState(Qt::Unchecked);
                break;
        }
    }

  private:
    bool automatic_;
};

class TemplateRadioButton : public QRadioButton {
  public:
    TemplateRadioButton(const QString& text, bool automatic, QWidget* parent)
        : QRadioButton(text, parent), automatic_(automatic) {
        // Qt's own exclusion would treat all radios under one parent as a single group, although a
        // template may hold several. It would also refuse to uncheck the checked radio from code,
        // which onRadioClicked and checkRadioButton have to do.
        setAutoExclusive(false);
    }

  protected:
    void nextCheckState() override {
        if (automatic_) setChecked(true);
    }

  private:
    bool automatic_;
};

int toCheckState(Qt::CheckState s) {
    switch (s) {
        case Qt::Unchecked:
            return kUnchecked;
        case Qt::Checked:
            return kChecked;
        case Qt::PartiallyChecked:
            return kIndeterminate;
    }
    return kUnchecked;
}

// Judges by the kind in the template, not by the widget's class, because replaceItem can put a
// widget of another class under the same entry. setItemText uses it to report a combo box only
// where the template did not ask for a control with text.
bool isTextKind(ControlKind k) {
    return k == ControlKind::Static || k == ControlKind::GroupBox || k == ControlKind::PushButton ||
           k == ControlKind::CheckBox || k == ControlKind::RadioButton || k == ControlKind::Edit ||
           k == ControlKind::Placeholder;
}

}  // namespace

// Keeps a pointer to the template, and the entries point at its controls, so the template must
// outlive this object and its control list must not change. units_ is computed from font_, so
// font_ has to be declared first in the class.
ControlSet::ControlSet(QWidget* host, const DialogTemplate& tmpl)
    : host_(host), template_(&tmpl), font_(ui::dialogFont(tmpl)), units_(baseUnits(font_)) {
    for (std::string& p : templateProblems(tmpl)) problems_.push_back(std::move(p));
    build();
}

ControlSet::~ControlSet() = default;

// Converts with the same base units as the control rectangles in build, so the dialog and its
// contents scale together with the font.
QSize ControlSet::dialogPixelSize() const {
    return dluToPixels(template_->width, template_->height, units_);
}

// Goes through the controls in template order, which matters twice: radio groups are formed from
// neighbouring radios, and Qt's default tab order follows the order in which the child widgets are
// created.
void ControlSet::build() {
    host_->setFont(font_);
    int group = -1;
    bool previousWasRadio = false;
    int anonymous = 0;
    for (const ControlTemplate& c : template_->controls) {
        QWidget* widget = createWidget(c);
        // Must come before the size hint is read below, since the hint depends on the font.
        widget->setFont(font_);
        QRect rect = dluToPixels(c.rect, units_);
        // A drop list takes only its position and width from the template; its height is the
        // natural height of the closed combo box.
        if (c.kind == ControlKind::DropList) rect.setHeight(widget->sizeHint().height());
        widget->setGeometry(rect);
        if ((c.styles & kDisabled) != 0) widget->setEnabled(false);
        // Remembered in the entry because QWidget::isVisible() is false for every child while the
        // host itself is not on screen.
        const bool shown = (c.styles & kHidden) == 0;
        widget->setVisible(shown);

        if (c.kind == ControlKind::RadioButton) {
            // A radio opens a new group when the control before it was not a radio or when it
            // carries kGroupStart. Radios 1 and 2, an edit, then radios 3 and 4 form {1, 2} and
            // {3, 4}; kGroupStart on 2 would give {1}, {2} and {3, 4}. The first radio of a
            // template opens a group in any case, so group is never -1 when it is used as an
            // index.
            if (!previousWasRadio || (c.styles & kGroupStart) != 0) {
                radioGroups_.emplace_back();
                group = static_cast<int>(radioGroups_.size()) - 1;
            }
            radioGroups_[static_cast<std::size_t>(group)].push_back(c.id);
        }
        previousWasRadio = c.kind == ControlKind::RadioButton;

        // The counter gives the keys -1000000, -1000001 and so on, which keeps controls that share
        // kStaticId apart in the map. They are placed like the others but send no notifications.
        if (c.id == kStaticId) {
            // Anonymous statics get keys below any real id; they are not found by id.
            entries_.emplace(-1000000 - anonymous++, Entry{&c, widget, shown, -1});
            continue;
        }
        // The second widget with an id stays on the host, but it has no entry and no connections,
        // so calls with that id reach the first one.
        if (entries_.count(c.id) != 0) continue;  // duplicate: recorded by templateProblems
        entries_.emplace(c.id, Entry{&c, widget, shown, c.kind == ControlKind::RadioButton ? group : -1});
        connectNotifications(c.id, c, widget);
    }
}

// The host becomes the parent and thereby the owner of the widget; entries_ holds plain pointers
// to it. The result is never null, which build relies on. Styles are turned into widget properties
// here, except kDisabled, kHidden and kGroupStart, which build handles, and kSorted, which
// addString reads at each insertion.
QWidget* ControlSet::createWidget(const ControlTemplate& c) {
    const QString text = qs(c.text);
    const bool automatic = (c.styles & kNotAuto) == 0;
    switch (c.kind) {
        case ControlKind::Static: {
            auto* label = new QLabel(staticText(c.text), host_);
            // Without this QLabel guesses the format, and text that looks like markup would be
            // shown as rich text.
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setAlignment(((c.styles & kCenter) != 0 ? Qt::AlignHCenter : Qt::AlignLeft) |
                                Qt::AlignTop);
            return label;
        }
        case ControlKind::GroupBox:
            return new QGroupBox(text, host_);
        case ControlKind::PushButton: {
            // Only the button the template marks is a default button: in a dialog Qt would
            // otherwise make the first push button the default one when none is marked.
            auto* button = new QPushButton(text, host_);
            const bool isDefault = (c.styles & kDefault) != 0;
            button->setAutoDefault(isDefault);
            button->setDefault(isDefault);
            return button;
        }
        case ControlKind::CheckBox: {
            auto* box = new TemplateCheckBox(text, automatic, host_);
            box->setTristate((c.styles & kThreeState) != 0);
            return box;
        }
        case ControlKind::RadioButton:
            return new TemplateRadioButton(text, automatic, host_);
        case ControlKind::Edit: {
            if ((c.styles & kMultiLine) != 0) {
                // A multi-line edit gets no EditFilter, so the digit, character set and byte
                // limits below concern single-line edits alone.
                auto* edit = new QPlainTextEdit(host_);
                // Without wrapping, one text block takes one line on screen, so lineCount,
                // firstVisibleLine and lineScroll all count the same lines.
                edit->setLineWrapMode(QPlainTextEdit::NoWrap);
                edit->setReadOnly((c.styles & kReadOnly) != 0);
                edit->setHorizontalScrollBarPolicy((c.styles & kHScroll) != 0 ? Qt::ScrollBarAsNeeded
                                                                              : Qt::ScrollBarAlwaysOff);
                edit->setVerticalScrollBarPolicy((c.styles & kVScroll) != 0 ? Qt::ScrollBarAsNeeded
                                                                            : Qt::ScrollBarAlwaysOff);
                return edit;
            }
            auto* edit = new QLineEdit(host_);
            // kAnyText lifts the GBK restriction and also changes the unit of the length limit. A
            // common Chinese character takes 2 bytes in GBK but 3 in UTF-8, so the same maxBytes
            // admits a different number of characters in the two modes.
            EditLimits limits;
            limits.digitsOnly = (c.styles & kNumber) != 0;
            limits.gbkOnly = (c.styles & kAnyText) == 0;
            limits.count = (c.styles & kAnyText) != 0 ? TextCount::Utf8Bytes : TextCount::GbkBytes;
            // The edit is passed as the filter's parent because setValidator does not take
            // ownership. limitText and editLimits find the filter again through validator().
            edit->setValidator(new EditFilter(limits, edit));
            refuseInvalidDrops(edit);
            installWholeTextTip(*edit);
            if ((c.styles & kPassword) != 0) edit->setEchoMode(QLineEdit::Password);
            edit->setReadOnly((c.styles & kReadOnly) != 0);
            if ((c.styles & kRightAlign) != 0) edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return edit;
        }
        case ControlKind::DropList:
            return new QComboBox(host_);
        case ControlKind::ListBox: {
            auto* list = new QListWidget(host_);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            return list;
        }
        case ControlKind::IpAddress:
            return new IpAddressEdit(host_);
        case ControlKind::DatePicker: {
            auto* edit = new QDateEdit(host_);
            edit->setCalendarPopup(true);
            // Month and day are not padded: 5 March 2024 shows as 2024/3/5.
            edit->setDisplayFormat(QStringLiteral("yyyy/M/d"));
            if ((c.styles & kRightAlign) != 0) edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return edit;
        }
        case ControlKind::TimePicker: {
            auto* edit = new QTimeEdit(host_);
            // A 24-hour clock with an unpadded hour: five past nine in the morning shows as
            // 9:05:00.
            edit->setDisplayFormat(QStringLiteral("H:mm:ss"));
            return edit;
        }
        case ControlKind::Placeholder: {
            auto* frame = new QFrame(host_);
            frame->setFrameShape(QFrame::NoFrame);
            return frame;
        }
    }
    // Reached only for a kind outside the cases above; an empty widget keeps the result non-null.
    return new QWidget(host_);
}

// Translates each kind's Qt signal into one Notify code. host_ is the context object, so a
// connection ends with the host or the widget and not with this ControlSet, which must therefore
// exist as long as the widgets can emit. The casts rely on the widget coming straight from
// createWidget for the same control.
void ControlSet::connectNotifications(int id, const ControlTemplate& c, QWidget* widget) {
    switch (c.kind) {
        case ControlKind::PushButton:
        case ControlKind::CheckBox:
            // clicked comes from a user's click or from click(), not from setChecked, so
            // checkDlgButton changes a box without a notification.
            QObject::connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, host_,
                             [this, id] { send(id, Notify::Clicked); });
            break;
        case ControlKind::RadioButton:
            // Radios take a detour through onRadioClicked, which clears the rest of the group
            // before the program hears of the click.
            QObject::connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, host_,
                             [this, id] { onRadioClicked(id); });
            break;
        case ControlKind::Edit:
            if (auto* line = qobject_cast<QLineEdit*>(widget)) {
                // textChanged also reports changes made by code, so setItemText with a different
                // text leads to EditChange just as typing does.
                QObject::connect(line, &QLineEdit::textChanged, host_,
                                 [this, id] { send(id, Notify::EditChange); });
            } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
                QObject::connect(plain, &QPlainTextEdit::textChanged, host_,
                                 [this, id] { send(id, Notify::EditChange); });
            }
            break;
        case ControlKind::DropList:
            // activated stands for a choice by the user and is emitted even when the current entry
            // is chosen again. setCurrentIndex from code does not emit it.
            QObject::connect(static_cast<QComboBox*>(widget), &QComboBox::activated, host_,
                             [this, id] { send(id, Notify::SelChange); });
            break;
        case ControlKind::ListBox: {
            auto* list = static_cast<QListWidget*>(widget);
            // The selection, not the current row: a mouse press moves the current row before it
            // selects the row, and focus alone makes a row current without selecting it. The
            // notification comes once the selection is final, as the original list box sends it.
            QObject::connect(list, &QListWidget::itemSelectionChanged, host_,
                             [this, id] { send(id, Notify::SelChange); });
            QObject::connect(list, &QListWidget::itemDoubleClicked, host_,
                             [this, id] { send(id, Notify::DoubleClicked); });
            break;
        }
        case ControlKind::IpAddress:
            QObject::connect(static_cast<IpAddressEdit*>(widget), &IpAddressEdit::addressEdited, host_,
                             [this, id] { send(id, Notify::EditChange); });
            break;
        case ControlKind::DatePicker:
        case ControlKind::TimePicker:
            // This signal follows every change of value, including one made by code, which is why
            // setDateTime blocks signals and userSetDateTime does not.
            QObject::connect(static_cast<QDateTimeEdit*>(widget), &QDateTimeEdit::dateTimeChanged, host_,
                             [this, id] { send(id, Notify::DateTimeChange); });
            break;
        case ControlKind::Static:
        case ControlKind::GroupBox:
        case ControlKind::Placeholder:
            break;
    }
}

// Until a notify function is set, notifications are dropped; nothing is queued for later.
void ControlSet::send(int id, Notify code) {
    if (notify_) notify_(id, code);
}

// Gives automatic radios the exclusion that was switched off in TemplateRadioButton. The clicked
// radio has already checked itself, so after the loop the handler called by send sees the final
// state of the group. A kNotAuto radio only notifies and leaves the whole group as it was.
void ControlSet::onRadioClicked(int id) {
    const Entry* e = entry(id, {ControlKind::RadioButton}, "click");
    if (e == nullptr) return;
    if ((e->control->styles & kNotAuto) == 0 && e->radioGroup >= 0) {
        for (const int other : radioGroups_[static_cast<std::size_t>(e->radioGroup)]) {
            if (other == id) continue;
            // The cast is checked because replaceItem may have put something other than a button
            // in this place.
            if (auto* button = qobject_cast<QAbstractButton*>(entries_.at(other).widget))
                button->setChecked(false);
        }
    }
    send(id, Notify::Clicked);
}

// Keeps each distinct message once, so a wrong call repeated from a timer does not make the list
// grow. It is const because getters report problems too, which requires problems_ to be mutable.
void ControlSet::addBindingProblem(std::string problem) const {
    if (std::find(problems_.begin(), problems_.end(), problem) == problems_.end())
        problems_.push_back(std::move(problem));
}

// The lookup behind the getters and setters. An empty kinds list accepts every kind. A wrong id or
// kind is recorded and yields null, which the caller has to test before touching the widget. The
// call name serves the message alone: curSel(7) on template 12 without such a control gives
// "template 12, curSel(7): no control with this id".
const ControlSet::Entry* ControlSet::entry(int id, std::initializer_list<ControlKind> kinds,
                                           const char* call) const {
    const auto it = entries_.find(id);
    const std::string where =
        "template " + std::to_string(template_->id) + ", " + call + "(" + std::to_string(id) + "): ";
    if (id == kStaticId || it == entries_.end()) {
        addBindingProblem(where + "no control with this id");
        return nullptr;
    }
    if (kinds.size() != 0 && std::find(kinds.begin(), kinds.end(), it->second.control->kind) == kinds.end()) {
        addBindingProblem(where + "the control is a " +
                          std::string(controlKindName(it->second.control->kind)));
        return nullptr;
    }
    return &it->second;
}

// Shares the const lookup so that both overloads apply the same checks. Casting const away is
// valid because this object is not const here.
ControlSet::Entry* ControlSet::entry(int id, std::initializer_list<ControlKind> kinds, const char* call) {
    return const_cast<Entry*>(static_cast<const ControlSet*>(this)->entry(id, kinds, call));
}

// The widget still belongs to its Qt parent. A pointer kept by the caller dangles once replaceItem
// has exchanged the control.
QWidget* ControlSet::item(int id) const {
    const Entry* e = entry(id, {}, "item");
    return e != nullptr ? e->widget : nullptr;
}

// The map is ordered by id, so if several push buttons are marked kDefault the lowest positive id
// wins, whatever their order in the template. 0 means that none is marked.
int ControlSet::defaultButtonId() const {
    for (const auto& [id, e] : entries_) {
        if (id > 0 && e.control->kind == ControlKind::PushButton && (e.control->styles & kDefault) != 0)
            return id;
    }
    return 0;
}

// A plain question: unlike item(), it records no problem when the id is absent, and so does
// itemKind below. Both suit code that does not know whether a template has the control.
bool ControlSet::hasItem(int id) const {
    return id != kStaticId && entries_.count(id) != 0;
}

std::optional<ControlKind> ControlSet::itemKind(int id) const {
    const auto it = entries_.find(id);
    if (id == kStaticId || it == entries_.end()) return std::nullopt;
    return it->second.control->kind;
}

// Climbs from the widget towards the host, because focus often sits in an inner child, such as the
// line edit inside a date picker. Each step is compared with all entries. The negative keys of
// anonymous controls are reported as kStaticId, and so is a widget that belongs to no control.
int ControlSet::idOf(const QWidget* widget) const {
    for (const QWidget* w = widget; w != nullptr && w != host_; w = w->parentWidget()) {
        for (const auto& [id, e] : entries_) {
            if (e.widget == w) return id < 0 ? kStaticId : id;
        }
    }
    return kStaticId;
}

QRect ControlSet::itemRect(int id) const {
    const Entry* e = entry(id, {}, "itemRect");
    return e != nullptr ? e->widget->geometry() : QRect();
}

// Puts the caller's widget where the built one stood, and the same parent then owns it. The entry
// keeps its template control, so kind checks still follow the template; functions that cast by
// kind, such as addString on a list box, need a replacement of a matching class. The old
// connections go with the old widget and none are made here, so the caller connects what it needs.
void ControlSet::replaceItem(int id, QWidget* widget) {
    Entry* e = entry(id, {}, "replaceItem");
    if (e == nullptr || widget == nullptr) return;
    // Where the old one stands: the host, or a form the host has put its controls on.
    widget->setParent(e->widget->parentWidget());
    widget->setGeometry(e->widget->geometry());
    // setParent hides a widget, so visibility has to be set again afterwards. It comes from the
    // entry because the old widget also counts as invisible while the host is closed.
    widget->setVisible(e->shown);
    widget->setEnabled(e->widget->isEnabled());
    // The old widget must still exist here: the new one is put right behind it in the tab order
    // and takes over its place when it is deleted.
    QWidget::setTabOrder(e->widget, widget);
    delete e->widget;
    e->widget = widget;
}

// Picks the setter by the widget's actual class, so it also works for a replacement of another
// class. Only labels go through staticText: "&Name" set on a static reads back as "Name", while a
// button keeps its ampersand.
void ControlSet::setItemText(int id, std::string_view text) {
    Entry* e = entry(id, {}, "setItemText");
    if (e == nullptr) return;
    QWidget* w = e->widget;
    if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(staticText(text));
    } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
        line->setText(qs(text));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->setPlainText(qs(text));
        // Text set by the program counts as unmodified, so the document's modified flag then tells
        // of later edits.
        plain->document()->setModified(false);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(qs(text));
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
        box->setTitle(qs(text));
    } else if (auto* combo = qobject_cast<QComboBox*>(w); combo != nullptr && !isTextKind(e->control->kind)) {
        addBindingProblem("template " + std::to_string(template_->id) + ", setItemText(" +
                          std::to_string(id) + "): a drop-down list has no text of its own");
    } else {
        // A placeholder frame or plain widget shows no text of its own; the window title serves as
        // storage, and the last line of itemText reads it back.
        w->setWindowTitle(qs(text));
    }
}

// For lists the text is that of the chosen entry, and it is empty when nothing is selected. An
// empty result can also mean a failed lookup, which problems_ then records.
std::string ControlSet::itemText(int id) const {
    const Entry* e = entry(id, {}, "itemText");
    if (e == nullptr) return {};
    QWidget* w = e->widget;
    if (auto* label = qobject_cast<QLabel*>(w)) return utf8(label->text());
    if (auto* line = qobject_cast<QLineEdit*>(w)) return utf8(line->text());
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return utf8(plain->toPlainText());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return utf8(button->text());
    if (auto* box = qobject_cast<QGroupBox*>(w)) return utf8(box->title());
    if (auto* combo = qobject_cast<QComboBox*>(w)) return utf8(combo->currentText());
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        const QList<QListWidgetItem*> selected = list->selectedItems();
        return selected.isEmpty() ? std::string() : utf8(selected.first()->text());
    }
    return utf8(w->windowTitle());
}

void ControlSet::enableItem(int id, bool enable) {
    if (Entry* e = entry(id, {}, "enableItem")) e->widget->setEnabled(enable);
}

// Qt also reports a widget as disabled while one of its parents is, so this can be false although
// enableItem(id, true) was called.
bool ControlSet::isItemEnabled(int id) const {
    const Entry* e = entry(id, {}, "isItemEnabled");
    return e != nullptr && e->widget->isEnabled();
}

// Both assignments are needed: the flag is what isItemVisible, userCheck and replaceItem read, the
// widget call is what the screen shows.
void ControlSet::showItem(int id, bool show) {
    if (Entry* e = entry(id, {}, "showItem")) {
        e->shown = show;
        e->widget->setVisible(show);
    }
}

// Answers from the recorded flag, so a control that is meant to be shown counts as visible even
// before the dialog opens.
bool ControlSet::isItemVisible(int id) const {
    const Entry* e = entry(id, {}, "isItemVisible");
    return e != nullptr && e->shown;
}

void ControlSet::setItemReadOnly(int id, bool readOnly) {
    const Entry* e = entry(id, {ControlKind::Edit}, "setItemReadOnly");
    if (e == nullptr) return;
    if (auto* line = qobject_cast<QLineEdit*>(e->widget)) line->setReadOnly(readOnly);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(e->widget)) plain->setReadOnly(readOnly);
}

bool ControlSet::isItemReadOnly(int id) const {
    const Entry* e = entry(id, {ControlKind::Edit}, "isItemReadOnly");
    if (e == nullptr) return false;
    if (auto* line = qobject_cast<QLineEdit*>(e->widget)) return line->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(e->widget)) return plain->isReadOnly();
    return false;
}

// Copies the current limits and changes maxBytes alone, so the digit and character set rules from
// the template survive. validator() hands out a const pointer, but createWidget made the filter as
// a non-const object, so the cast is valid. Edits without an EditFilter are left as they are.
void ControlSet::limitText(int id, std::size_t maxBytes) {
    const Entry* e = entry(id, {ControlKind::Edit}, "limitText");
    if (e == nullptr) return;
    if (auto* line = qobject_cast<QLineEdit*>(e->widget)) {
        if (auto* filter = const_cast<EditFilter*>(qobject_cast<const EditFilter*>(line->validator()))) {
            EditLimits limits = filter->limits();
            limits.maxBytes = maxBytes;
            filter->setLimits(limits);
        }
    }
}

// A failed lookup gives default limits and a filtered edit gives its own. An edit without a filter
// gives the defaults with gbkOnly switched off, as nothing restricts its characters.
EditLimits ControlSet::editLimits(int id) const {
    const Entry* e = entry(id, {ControlKind::Edit}, "editLimits");
    if (e == nullptr) return {};
    if (auto* line = qobject_cast<QLineEdit*>(e->widget)) {
        if (auto* filter = qobject_cast<const EditFilter*>(line->validator())) return filter->limits();
    }
    EditLimits none;
    none.gbkOnly = false;
    return none;
}

// Positions count UTF-16 units. A negative or too large end means the end of the text, and start
// is then clamped to 0..last. With "hello", (0, -1) selects everything, (2, 99) selects "llo", and
// (4, 2) selects nothing and leaves the cursor at 2.
void ControlSet::setEditSel(int id, int start, int end) {
    const Entry* e = entry(id, {ControlKind::Edit}, "setEditSel");
    if (e == nullptr) return;
    if (auto* line = qobject_cast<QLineEdit*>(e->widget)) {
        const int length = static_cast<int>(line->text().size());
        const int last = end < 0 || end > length ? length : end;
        const int first = std::clamp(start, 0, last);
        line->setSelection(first, last - first);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(e->widget)) {
        QTextCursor cursor = plain->textCursor();
        // characterCount includes the paragraph end that every QTextDocument has, hence the minus
        // one: "abc" counts 4, and 3 is the last valid position.
        const int length = plain->document()->characterCount() - 1;
        const int last = end < 0 || end > length ? length : end;
        cursor.setPosition(std::clamp(start, 0, last));
        // The first setPosition put anchor and cursor at the start; this one moves the cursor
        // alone, which spans the selection. textCursor() returned a copy, so nothing shows until
        // setTextCursor.
        cursor.setPosition(last, QTextCursor::KeepAnchor);
        plain->setTextCursor(cursor);
    }
}

std::string ControlSet::selectedText(int id) const {
    const Entry* e = entry(id, {ControlKind::Edit}, "selectedText");
    if (e == nullptr) return {};
    if (auto* line = qobject_cast<QLineEdit*>(e->widget)) return utf8(line->selectedText());
    if (auto* plain = qobject_cast<QPlainTextEdit*>(e->widget))
        return utf8(plain->textCursor().selectedText());
    return {};
}

// Even an empty multi-line edit has one block, so an existing edit reports at least 1 and 0 is
// left for a failed lookup.
int ControlSet::lineCount(int id) const {
    const Entry* e = entry(id, {ControlKind::Edit}, "lineCount");
    if (e == nullptr) return 0;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(e->widget)) return plain->document()->blockCount();
    return 1;
}

// The vertical scroll bar of a QPlainTextEdit moves in lines, not pixels, so its value is the
// zero-based index of the top line. A single-line edit gives 0.
int ControlSet::firstVisibleLine(int id) const {
    const Entry* e = entry(id, {ControlKind::Edit}, "firstVisibleLine");
    if (e == nullptr) return 0;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(e->widget)) return plain->verticalScrollBar()->value();
    return 0;
}

void ControlSet::lineScroll(int id, int lines) {
    const Entry* e = entry(id, {ControlKind::Edit}, "lineScroll");
    if (e == nullptr) return;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(e->widget)) {
        QScrollBar* bar = plain->verticalScrollBar();
        // A negative count scrolls up. The bar clamps the value to its range, so scrolling too far
        // stops at the first or last position.
        bar->setValue(bar->value() + lines);
    }
}

// kIndeterminate on a two-state box falls to the else branch and unchecks it, since it is not
// kChecked. For a radio just this one changes and the rest of its group keeps its state;
// checkRadioButton is the call that sets a whole range.
void ControlSet::checkDlgButton(int id, int state) {
    const Entry* e = entry(id, {ControlKind::CheckBox, ControlKind::RadioButton}, "checkDlgButton");
    if (e == nullptr) return;
    if (auto* box = qobject_cast<QCheckBox*>(e->widget)) {
        if (state == kIndeterminate && box->isTristate()) {
            box->setCheckState(Qt::PartiallyChecked);
        } else {
            box->setCheckState(state == kChecked ? Qt::Checked : Qt::Unchecked);
        }
    } else if (auto* radio = qobject_cast<QRadioButton*>(e->widget)) {
        radio->setChecked(state == kChecked);
    }
}

int ControlSet::isDlgButtonChecked(int id) const {
    const Entry* e = entry(id, {ControlKind::CheckBox, ControlKind::RadioButton}, "isDlgButtonChecked");
    if (e == nullptr) return kUnchecked;
    if (auto* box = qobject_cast<QCheckBox*>(e->widget)) return toCheckState(box->checkState());
    if (auto* radio = qobject_cast<QRadioButton*>(e->widget))
        return radio->isChecked() ? kChecked : kUnchecked;
    return kUnchecked;
}

// All three ids are checked before anything changes, so a wrong one leaves the radios untouched.
// The range goes by id and not by the groups found in build. With radios 10 to 12, a checkId of 11
// checks 11 and clears the other two, while 0 clears all three. No notification follows, because
// setChecked does not emit clicked.
void ControlSet::checkRadioButton(int firstId, int lastId, int checkId) {
    // The original walks the ids from first to last; ids inside the range that are not radios are
    // skipped, so a range over a group works whatever the ids between.
    if (entry(firstId, {ControlKind::RadioButton}, "checkRadioButton") == nullptr) return;
    if (entry(lastId, {ControlKind::RadioButton}, "checkRadioButton") == nullptr) return;
    if (checkId != 0 && entry(checkId, {ControlKind::RadioButton}, "checkRadioButton") == nullptr) return;
    for (auto& [id, e] : entries_) {
        if (id < firstId || id > lastId || e.control->kind != ControlKind::RadioButton) continue;
        static_cast<QAbstractButton*>(e.widget)->setChecked(id == checkId);
    }
}

// Takes the id of any radio in the group and returns the checked one, the first in template order.
// 0 means that none is checked or that the lookup failed.
int ControlSet::checkedRadio(int anyId) const {
    const Entry* e = entry(anyId, {ControlKind::RadioButton}, "checkedRadio");
    if (e == nullptr || e->radioGroup < 0) return 0;
    for (const int id : radioGroups_[static_cast<std::size_t>(e->radioGroup)]) {
        if (static_cast<QAbstractButton*>(entries_.at(id).widget)->isChecked()) return id;
    }
    return 0;
}

// Returns the index at which the text was inserted, or -1 after a failed lookup. With kSorted an
// index from an earlier call can be out of date, because a later string may have been inserted
// before it.
int ControlSet::addString(int id, std::string_view text) {
    const Entry* e = entry(id, {ControlKind::DropList, ControlKind::ListBox}, "addString");
    if (e == nullptr) return -1;
    const QString entryText = qs(text);
    const bool sorted = (e->control->styles & kSorted) != 0;
    if (auto* combo = qobject_cast<QComboBox*>(e->widget)) {
        const QSignalBlocker block(combo);
        int index = combo->count();
        // Steps past every entry that sorts before the new one or equal to it: adding "b" to "a",
        // "c" stops at index 1, and equal texts keep the order in which they were added. This
        // relies on the entries already being sorted.
        if (sorted) {
            index = 0;
            while (index < combo->count() &&
                   QString::localeAwareCompare(combo->itemText(index), entryText) <= 0)
                ++index;
        }
        combo->insertItem(index, entryText);
        if (combo->count() == 1) combo->setCurrentIndex(-1);  // adding selects nothing
        return index;
    }
    auto* list = static_cast<QListWidget*>(e->widget);
    // Silences the list's own signals, so filling it is not reported as a selection change. The
    // view still updates, because it listens to its model, whose signals are not blocked.
    const QSignalBlocker block(list);
    int index = list->count();
    if (sorted) {
        index = 0;
        while (index < list->count() &&
               QString::localeAwareCompare(list->item(index)->text(), entryText) <= 0)
            ++index;
    }
    list->insertItem(index, entryText);
    return index;
}

void ControlSet::resetContent(int id) {
    const Entry* e = entry(id, {ControlKind::DropList, ControlKind::ListBox}, "resetContent");
    if (e == nullptr) return;
    // Emptying a list that has a selection must not look like a choice by the user, so the widget
    // stays silent meanwhile.
    const QSignalBlocker block(e->widget);
    if (auto* combo = qobject_cast<QComboBox*>(e->widget)) combo->clear();
    if (auto* list = qobject_cast<QListWidget*>(e->widget)) list->clear();
}

int ControlSet::itemCount(int id) const {
    const Entry* e = entry(id, {ControlKind::DropList, ControlKind::ListBox}, "itemCount");
    if (e == nullptr) return 0;
    if (auto* combo = qobject_cast<QComboBox*>(e->widget)) return combo->count();
    return static_cast<QListWidget*>(e->widget)->count();
}

// The range check comes before item(), which returns null for a row that does not exist. An index
// out of range gives an empty string and is not recorded as a problem.
std::string ControlSet::itemString(int id, int index) const {
    const Entry* e = entry(id, {ControlKind::DropList, ControlKind::ListBox}, "itemString");
    if (e == nullptr || index < 0 || index >= itemCount(id)) return {};
    if (auto* combo = qobject_cast<QComboBox*>(e->widget)) return utf8(combo->itemText(index));
    return utf8(static_cast<QListWidget*>(e->widget)->item(index)->text());
}

// -1 stands both for no selection and for a failed lookup.
int ControlSet::curSel(int id) const {
    const Entry* e = entry(id, {ControlKind::DropList, ControlKind::ListBox}, "curSel");
    if (e == nullptr) return -1;
    if (auto* combo = qobject_cast<QComboBox*>(e->widget)) return combo->currentIndex();
    // A single-selection list: the selected entry, whichever row is current.
    auto* list = static_cast<QListWidget*>(e->widget);
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

// An index outside the entries, such as -1 or the count itself, clears the selection. Signals are
// blocked, so the program is not notified of its own change; userSelect is the way that notifies.
void ControlSet::setCurSel(int id, int index) {
    const Entry* e = entry(id, {ControlKind::DropList, ControlKind::ListBox}, "setCurSel");
    if (e == nullptr) return;
    const QSignalBlocker block(e->widget);
    const bool inside = index >= 0 && index < itemCount(id);
    if (auto* combo = qobject_cast<QComboBox*>(e->widget)) {
        combo->setCurrentIndex(inside ? index : -1);
        return;
    }
    auto* list = static_cast<QListWidget*>(e->widget);
    if (inside) {
        // Makes the row current and selected in one step. curSel reads the selection, so a current
        // row alone would not count.
        list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    } else {
        // Selection and current row are separate in Qt, so both are reset.
        list->clearSelection();
        list->setCurrentRow(-1);
    }
}

void ControlSet::setAddress(int id, const std::array<std::uint8_t, 4>& bytes) {
    if (const Entry* e = entry(id, {ControlKind::IpAddress}, "setAddress")) {
        static_cast<IpAddressEdit*>(e->widget)->setAddress(bytes);
    }
}

void ControlSet::clearAddress(int id) {
    if (const Entry* e = entry(id, {ControlKind::IpAddress}, "clearAddress")) {
        static_cast<IpAddressEdit*>(e->widget)->clearAddress();
    }
}

std::array<std::uint8_t, 4> ControlSet::address(int id) const {
    const Entry* e = entry(id, {ControlKind::IpAddress}, "address");
    return e != nullptr ? static_cast<IpAddressEdit*>(e->widget)->address() : std::array<std::uint8_t, 4>{};
}

// A failed lookup counts as blank, which lets a caller tell it from the zero bytes that address()
// returns in that case.
bool ControlSet::isAddressBlank(int id) const {
    const Entry* e = entry(id, {ControlKind::IpAddress}, "isAddressBlank");
    return e == nullptr || static_cast<IpAddressEdit*>(e->widget)->isBlank();
}

// Blocks the signal that would otherwise send DateTimeChange, so the program can fill the picker
// without answering itself.
void ControlSet::setDateTime(int id, const QDateTime& value) {
    const Entry* e = entry(id, {ControlKind::DatePicker, ControlKind::TimePicker}, "setDateTime");
    if (e == nullptr) return;
    const QSignalBlocker block(e->widget);
    static_cast<QDateTimeEdit*>(e->widget)->setDateTime(value);
}

// A failed lookup gives a default QDateTime, for which isValid() is false.
QDateTime ControlSet::dateTime(int id) const {
    const Entry* e = entry(id, {ControlKind::DatePicker, ControlKind::TimePicker}, "dateTime");
    return e != nullptr ? static_cast<QDateTimeEdit*>(e->widget)->dateTime() : QDateTime();
}

// If the application's focus is outside the host or nowhere, the host's focusWidget() names the
// child that last had setFocus called on it. That keeps the answer useful while the dialog's
// window is inactive. The host itself, or no child at all, gives kStaticId.
int ControlSet::focusId() const {
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || (focus != host_ && !host_->isAncestorOf(focus))) focus = host_->focusWidget();
    return focus != nullptr ? idOf(focus) : kStaticId;
}

// In an inactive window Qt gives the focus once the window becomes active; focusId can already
// report the control through the host's focusWidget().
void ControlSet::gotoDlgCtrl(int id) {
    if (const Entry* e = entry(id, {}, "gotoDlgCtrl")) e->widget->setFocus(Qt::OtherFocusReason);
}

// The gate in front of every user function. It clears the previous message first, so userError_
// always describes the latest attempt, and it leaves problems_ alone. After true the id is known
// to be in entries_, so the callers' entries_.at(id) cannot throw.
bool ControlSet::userCheck(int id, const char* action) {
    userError_.clear();
    const auto it = entries_.find(id);
    if (id == kStaticId || it == entries_.end()) {
        userError_ = std::string(action) + ": template " + std::to_string(template_->id) +
                     " has no control " + std::to_string(id);
    } else if (!it->second.shown) {
        userError_ = std::string(action) + ": control " + std::to_string(id) + " is hidden";
    } else if (!it->second.widget->isEnabled()) {
        userError_ = std::string(action) + ": control " + std::to_string(id) + " is disabled";
    }
    return userError_.empty();
}

// click() takes the same way as a mouse click: the state changes through nextCheckState, then
// clicked leads to the notification and, for radios, to onRadioClicked.
bool ControlSet::userClick(int id) {
    if (!userCheck(id, "click")) return false;
    auto* button = qobject_cast<QAbstractButton*>(entries_.at(id).widget);
    if (button == nullptr) {
        userError_ = "click: control " + std::to_string(id) + " is not a button";
        return false;
    }
    button->click();
    return true;
}

// Replaces the whole content. For a single-line edit the result is true only if the complete text
// was taken; after a refusal the accepted characters stay in the field and the message quotes
// them.
bool ControlSet::userType(int id, std::string_view text) {
    if (!userCheck(id, "type")) return false;
    QWidget* w = entries_.at(id).widget;
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        if (line->isReadOnly()) {
            userError_ = "type: control " + std::to_string(id) + " is read-only";
            return false;
        }
        line->setFocus(Qt::OtherFocusReason);
        line->selectAll();
        line->del();
        // One character at a time, as typing goes: the filter refuses each one that does not fit.
        const QString typed = qs(text);
        for (qsizetype i = 0; i < typed.size(); ++i) {
            // A character outside the basic plane is two UTF-16 units and has to go in as one
            // piece, since half of it is not a character. For such a pair n is 2, and i moves one
            // further before the loop's own step.
            const qsizetype n = typed[i].isHighSurrogate() && i + 1 < typed.size() ? 2 : 1;
            line->insert(typed.mid(i, n));
            i += n - 1;
        }
        // Comparing at the end finds any refusal: if the filter turns down the "a" of "1a2", the
        // field holds "12" and the call fails.
        if (line->text() != typed) {
            userError_ = "type: control " + std::to_string(id) + " took \"" + utf8(line->text()) + "\"";
            return false;
        }
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        if (plain->isReadOnly()) {
            userError_ = "type: control " + std::to_string(id) + " is read-only";
            return false;
        }
        plain->setFocus(Qt::OtherFocusReason);
        plain->selectAll();
        // Replaces the selection made above in one step. There is no filter to ask, so the text
        // does not go in character by character.
        plain->insertPlainText(qs(text));
        return true;
    }
    userError_ = "type: control " + std::to_string(id) + " is not an edit";
    return false;
}

bool ControlSet::userSelect(int id, int index) {
    if (!userCheck(id, "select")) return false;
    const Entry& e = entries_.at(id);
    if (e.control->kind != ControlKind::DropList && e.control->kind != ControlKind::ListBox) {
        userError_ = "select: control " + std::to_string(id) + " is not a list";
        return false;
    }
    if (index < 0 || index >= itemCount(id)) {
        userError_ = "select: control " + std::to_string(id) + " has no entry " + std::to_string(index);
        return false;
    }
    if (auto* combo = qobject_cast<QComboBox*>(e.widget)) {
        // Choosing from the drop list: the index changes, then the widget's own signal notifies.
        combo->setFocus(Qt::MouseFocusReason);
        // This does not emit activated, the signal the notification hangs on, so it is emitted by
        // hand afterwards. With the index set first, a handler that calls curSel gets the new
        // entry.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        return true;
    }
    // The notification comes from the selection change, so clicking the row that is already
    // selected sends no SelChange.
    clickListRow(*static_cast<QListWidget*>(e.widget), index);
    return true;
}

// The index must name an existing row, since item() would otherwise return null; userSelect checks
// that beforehand.
void ControlSet::clickListRow(QListWidget& list, int index) {
    // A left click on the row, through the list's own mouse handling: the click takes the focus
    // first (which may make a row current), then the press moves the current row and selects it.
    QListWidgetItem* row = list.item(index);
    // Scrolls first, because visualItemRect gives the row's position at the current scroll offset,
    // and the click has to land inside the visible viewport.
    list.scrollToItem(row);
    list.setFocus(Qt::MouseFocusReason);
    // Item views receive their mouse events on the viewport, and visualItemRect uses its
    // coordinates, so the events are sent there.
    QWidget* viewport = list.viewport();
    const QPoint at = list.visualItemRect(row).center();
    const QPointF global = viewport->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    // The left button causes this event but is no longer held, so the set of pressed buttons is
    // empty, unlike in the press.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

bool ControlSet::userTypeAddress(int id, const std::array<std::string_view, 4>& fields) {
    if (!userCheck(id, "type address")) return false;
    auto* edit = qobject_cast<IpAddressEdit*>(entries_.at(id).widget);
    if (edit == nullptr) {
        userError_ = "type address: control " + std::to_string(id) + " is not an IP address field";
        return false;
    }
    bool all = true;
    // typeField stands before the && so that each of the four fields is typed even after one was
    // refused; the other way round, the first refusal would skip the rest.
    for (int i = 0; i < 4; ++i) all = edit->typeField(i, qs(fields[static_cast<std::size_t>(i)])) && all;
    if (!all) userError_ = "type address: control " + std::to_string(id) + " refused a field";
    return all;
}

bool ControlSet::userSetDateTime(int id, const QDateTime& value) {
    if (!userCheck(id, "set date/time")) return false;
    auto* edit = qobject_cast<QDateTimeEdit*>(entries_.at(id).widget);
    if (edit == nullptr) {
        userError_ = "set date/time: control " + std::to_string(id) + " is not a date or time picker";
        return false;
    }
    // Setting the value the picker already has changes nothing and therefore sends no
    // notification, yet the call still returns true.
    edit->setDateTime(value);  // notifies through dateTimeChanged
    return true;
}

}  // namespace ui
