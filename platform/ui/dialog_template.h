// Dialog templates as data: one small constant table per dialog, written in the dialog's own
// source file. A template gives the caption, the size in dialog units, the font and the
// controls with their ids, kinds, texts and rectangles in dialog units. `ControlSet` turns a
// template into Qt widgets.
//
// Dialog units: x units are a quarter of the dialog font's average character width, y units an
// eighth of its character height (see dialog_units.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Control ids with a meaning of their own.
inline constexpr int kStaticId = -1;  // anonymous static text or group box
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

enum class ControlKind {
    Static,       // text label (QLabel)
    GroupBox,     // frame with a title, a sibling of the controls it surrounds
    PushButton,   // QPushButton; `kDefault` makes it the default button
    CheckBox,     // two- or three-state (`kThreeState`)
    RadioButton,  // grouped with its neighbours, see ControlSet
    Edit,         // single line (QLineEdit) or, with `kMultiLine`, QPlainTextEdit
    DropList,     // drop-down list combo box, not editable (QComboBox)
    ListBox,      // QListWidget
    IpAddress,    // four fields 0..255 (IpAddressEdit)
    DatePicker,   // short date (QDateEdit)
    TimePicker,   // time with up-down arrows (QTimeEdit)
    Placeholder,  // empty area that a dialog fills with a grid or a painted widget
};

std::string_view controlKindName(ControlKind kind);

// Control styles (bit flags).
enum ControlStyle : std::uint32_t {
    kNone = 0,
    kDefault = 1u << 0,      // push button: the default button (Enter presses it)
    kGroupStart = 1u << 1,   // radio button: starts a new group even after another radio
    kPassword = 1u << 2,     // edit: masked
    kNumber = 1u << 3,       // edit: the user can type digits only
    kReadOnly = 1u << 4,     // edit: read-only
    kMultiLine = 1u << 5,    // edit: several lines, no wrapping
    kHScroll = 1u << 6,      // multi-line edit: horizontal scroll bar
    kVScroll = 1u << 7,      // multi-line edit: vertical scroll bar
    kThreeState = 1u << 8,   // check box: third, indeterminate state
    kNotAuto = 1u << 9,      // check box or radio: a click only notifies, the dialog sets the state
    kSorted = 1u << 10,      // list box or drop list: entries kept sorted
    kRightAlign = 1u << 11,  // edit or date picker: right-aligned
    kDisabled = 1u << 12,    // starts disabled
    kHidden = 1u << 13,      // starts hidden
    kAnyText = 1u << 14,     // edit: not limited to text that GBK can hold (file paths)
    kCenter = 1u << 15,      // static: centred text
};

// A rectangle in dialog units: left, top, width, height.
struct DluRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct ControlTemplate {
    int id = kStaticId;
    ControlKind kind = ControlKind::Static;
    std::string_view text;
    DluRect rect;
    std::uint32_t styles = kNone;
};

enum class DialogStyle : std::uint32_t {
    Popup,  // top-level window with caption, system menu and modal frame
    Child,  // no caption: a panel inside another window (dialog bars)
};

inline constexpr std::string_view kDefaultFontFace = "宋体";
inline constexpr int kDefaultFontPoints = 9;

struct DialogTemplate {
    int id = 0;  // the template number: dialog 170 is the dialog on template 170
    std::string_view caption;
    int width = 0;  // dialog units
    int height = 0;
    std::span<const ControlTemplate> controls;
    std::string_view fontFace = kDefaultFontFace;
    int fontPoints = kDefaultFontPoints;
    DialogStyle style = DialogStyle::Popup;
};

// The control of the template with this id, or nullptr. For `kStaticId` the first anonymous one.
const ControlTemplate* findControl(const DialogTemplate& tmpl, int id);

// What is wrong with a template: duplicate ids, a zero or negative size, a control outside the
// dialog, a default style on something else than a push button, and similar. Empty when sound.
std::vector<std::string> templateProblems(const DialogTemplate& tmpl);

}  // namespace ui
