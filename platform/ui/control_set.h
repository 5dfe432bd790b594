// The controls of one dialog template as real Qt widgets on a host widget, found by control id.
//
// Built once from the template: every control becomes a widget at its rectangle (dialog units
// converted with the template font's base units), in template order, which is also the tab
// order. The set offers the original platform's control calls by id (texts, check states,
// radio groups, lists, enabling, showing, focus) and reports user actions as notifications
// (id, code) after the control's state has changed.
//
// Semantics the dialogs rely on:
// - `setItemText` ignores an edit's text limit and number filter; the user's typing obeys both.
// - A single-line edit too narrow for its text shows the whole text as its tip (unless masked).
// - `checkDlgButton` on a radio touches that radio only; `checkRadioButton` checks one of a
//   range and clears the others. A user click on an automatic radio checks it and clears the
//   other radios of its group; "no radio checked" is a valid state.
//   A radio group is a run of radio buttons that follow each other in the template; a radio
//   with `kGroupStart` begins a new group.
// - A user click on an automatic check box toggles it.
// - Selecting an index outside a list leaves no selection (-1). A list box holds one selected
//   entry at most; `curSel` is that entry, whichever row has the keyboard's current mark.
// - A list's `Notify::SelChange` comes after the user's click or key has changed the selection,
//   never for a click on the entry already selected. `userSelect` on a list box clicks the row
//   with the mouse, so it takes the path of a user's click.
// - Programmatic changes send no notification, except that setting an edit's text sends
//   `Notify::EditChange` as on the original platform.
//
// A call with an id the template lacks, or with an id of another kind than the call needs, does
// nothing and is recorded in `bindingProblems()`; the tests fail on any recorded problem, which
// catches a mistyped id. GUI thread only; the host owns the widgets.
#pragma once

#include <QDateTime>
#include <QFont>
#include <QRect>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dialog_template.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/edit_filter.h"

class QListWidget;
class QWidget;

namespace ui {

// Check states, as the original platform numbers them.
inline constexpr int kUnchecked = 0;
inline constexpr int kChecked = 1;
inline constexpr int kIndeterminate = 2;

enum class Notify {
    Clicked,         // button, check box or radio clicked by the user
    EditChange,      // edit text changed
    SelChange,       // list or drop list selection changed by the user
    DoubleClicked,   // list entry double-clicked
    DateTimeChange,  // date or time picker changed by the user
};

class ControlSet {
  public:
    using NotifyHandler = std::function<void(int id, Notify code)>;

    ControlSet(QWidget* host, const DialogTemplate& tmpl);
    virtual ~ControlSet();
    ControlSet(const ControlSet&) = delete;
    ControlSet& operator=(const ControlSet&) = delete;

    const DialogTemplate& dialogTemplate() const { return *template_; }
    DialogBaseUnits dialogBaseUnits() const { return units_; }
    const QFont& dialogFont() const { return font_; }
    QSize dialogPixelSize() const;

    // The widget of a control, or nullptr (recorded as a problem) when the template lacks it.
    QWidget* item(int id) const;
    bool hasItem(int id) const;
    // The id of the push button the template marks as the default one, or 0 when none is.
    int defaultButtonId() const;
    // The kind the template gives, or nullopt.
    std::optional<ControlKind> itemKind(int id) const;
    // The id of a widget of the set (or of a widget inside one, such as an IP address field),
    // or `kStaticId` when it is none of them.
    int idOf(const QWidget* widget) const;
    // The control's rectangle in pixels of the host.
    QRect itemRect(int id) const;
    // Puts `widget` in place of a control (a grid over a placeholder): same parent, rectangle and
    // id. The set takes ownership through the host; the old widget is deleted.
    void replaceItem(int id, QWidget* widget);

    // Window text of any control with a text (statics, buttons, group boxes, edits), UTF-8.
    void setItemText(int id, std::string_view utf8);
    std::string itemText(int id) const;

    void enableItem(int id, bool enable);
    bool isItemEnabled(int id) const;
    void showItem(int id, bool show);
    bool isItemVisible(int id) const;  // shown by the dialog (whether or not the host is visible)
    void setItemReadOnly(int id, bool readOnly);
    bool isItemReadOnly(int id) const;

    // Edits. The limit counts GBK bytes (or UTF-8 bytes for `kAnyText` edits); 0 removes it.
    void limitText(int id, std::size_t maxBytes);
    EditLimits editLimits(int id) const;
    void setEditSel(int id, int start, int end);  // end -1: to the end of the text
    std::string selectedText(int id) const;
    int lineCount(int id) const;         // multi-line edit: number of lines (an empty edit has 1)
    int firstVisibleLine(int id) const;  // multi-line edit
    void lineScroll(int id, int lines);  // multi-line edit: scroll down from the current line

    // Check boxes and radio buttons.
    void checkDlgButton(int id, int state);
    int isDlgButtonChecked(int id) const;
    void checkRadioButton(int firstId, int lastId, int checkId);
    // The checked radio of the group that `anyId` belongs to, or 0 when none is checked.
    int checkedRadio(int anyId) const;

    // Drop lists and list boxes.
    int addString(int id, std::string_view utf8);  // index of the new entry, -1 on failure
    void resetContent(int id);
    int itemCount(int id) const;
    std::string itemString(int id, int index) const;
    int curSel(int id) const;
    void setCurSel(int id, int index);  // outside the list: no selection

    // IP address fields.
    void setAddress(int id, const std::array<std::uint8_t, 4>& bytes);
    void clearAddress(int id);
    std::array<std::uint8_t, 4> address(int id) const;  // blank fields read 0
    bool isAddressBlank(int id) const;

    // Date and time pickers: a date picker holds the date part, a time picker the time part.
    void setDateTime(int id, const QDateTime& value);
    QDateTime dateTime(int id) const;

    // Focus: the control that has it (`kStaticId` when none of the set), and moving it.
    int focusId() const;
    void gotoDlgCtrl(int id);

    // The user's actions, for drivers that act as the user (tests) and for the widgets' own
    // signals. Each refuses a disabled, hidden or read-only control and returns false.
    bool userClick(int id);
    bool userType(int id, std::string_view utf8);  // replaces the text, character by character
    bool userSelect(int id, int index);
    bool userTypeAddress(int id, const std::array<std::string_view, 4>& fields);
    bool userSetDateTime(int id, const QDateTime& value);
    // Why the last user action was refused.
    const std::string& userError() const { return userError_; }

    const std::vector<std::string>& bindingProblems() const { return problems_; }

  protected:
    // Receives every notification; a dialog installs its message map here.
    void setNotifyHandler(NotifyHandler handler) { notify_ = std::move(handler); }
    QWidget* host() const { return host_; }
    // Records a binding problem (a dialog calls it when its own lookups fail).
    void addBindingProblem(std::string problem) const;

  private:
    struct Entry {
        const ControlTemplate* control = nullptr;
        QWidget* widget = nullptr;
        bool shown = true;
        int radioGroup = -1;
    };

    void build();
    QWidget* createWidget(const ControlTemplate& c);
    void connectNotifications(int id, const ControlTemplate& c, QWidget* widget);
    const Entry* entry(int id, std::initializer_list<ControlKind> kinds, const char* call) const;
    Entry* entry(int id, std::initializer_list<ControlKind> kinds, const char* call);
    void onRadioClicked(int id);
    void clickListRow(QListWidget& list, int index);
    void send(int id, Notify code);
    bool userCheck(int id, const char* action);

    QWidget* host_;
    const DialogTemplate* template_;
    QFont font_;
    DialogBaseUnits units_;
    std::map<int, Entry> entries_;
    std::vector<std::vector<int>> radioGroups_;
    NotifyHandler notify_;
    mutable std::vector<std::string> problems_;
    std::string userError_;
};

}  // namespace ui
