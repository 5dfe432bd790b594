/*
 * Looks up controls in a template and checks the template for mistakes, working on the plain data
 * without creating widgets. The check carries on after a finding, so one pass can report several
 * problems, even for the same control. Findings are returned as text that names the template and,
 * where one is concerned, the control; the template itself is not changed.
 */
#include "platform/ui/dialog_template.h"

#include <set>

namespace ui {

std::string_view controlKindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Static:
            return "static";
        case ControlKind::GroupBox:
            return "group box";
        case ControlKind::PushButton:
            return "push button";
        case ControlKind::CheckBox:
            return "check box";
        case ControlKind::RadioButton:
            return "radio button";
        case ControlKind::Edit:
            return "edit";
        case ControlKind::DropList:
            return "drop-down list";
        case ControlKind::ListBox:
            return "list box";
        case ControlKind::IpAddress:
            return "IP address field";
        case ControlKind::DatePicker:
            return "date picker";
        case ControlKind::TimePicker:
            return "time picker";
        case ControlKind::Placeholder:
            return "placeholder";
    }
    return "unknown";
}

// The first match in table order wins when ids repeat. The result points into the template's own
// table, so it is valid only as long as that table is.
const ControlTemplate* findControl(const DialogTemplate& tmpl, int id) {
    for (const ControlTemplate& c : tmpl.controls) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

std::vector<std::string> templateProblems(const DialogTemplate& tmpl) {
    std::vector<std::string> problems;
    const std::string where = "template " + std::to_string(tmpl.id) + ": ";
    if (tmpl.width <= 0 || tmpl.height <= 0) problems.push_back(where + "size is not positive");
    if (tmpl.fontPoints <= 0) problems.push_back(where + "font size is not positive");
    std::set<int> seen;
    int defaults = 0;
    for (const ControlTemplate& c : tmpl.controls) {
        const std::string control = where + "control " + std::to_string(c.id) + ": ";
        // Anonymous controls are never put into `seen`, so they may repeat. An id used three times
        // is reported twice.
        if (c.id != kStaticId && !seen.insert(c.id).second) problems.push_back(control + "duplicate id");
        if (c.id == kStaticId && c.kind != ControlKind::Static && c.kind != ControlKind::GroupBox) {
            problems.push_back(control + "only statics and group boxes may be anonymous");
        }
        if (c.rect.width <= 0 || c.rect.height <= 0) problems.push_back(control + "size is not positive");
        // A drop-down list's height includes its open list, which may reach past the dialog.
        const int bottom = c.kind == ControlKind::DropList ? c.rect.y + 1 : c.rect.y + c.rect.height;
        // Touching the edge is allowed: in a width of 200, x 150 with width 50 passes and width 51
        // fails. A drop-down list at y 90 with height 60 passes in a height of 100, as its bottom
        // counts as 91.
        if (c.rect.x < 0 || c.rect.y < 0 || c.rect.x + c.rect.width > tmpl.width || bottom > tmpl.height) {
            problems.push_back(control + "lies outside the dialog");
        }
        if ((c.styles & kDefault) != 0) {
            ++defaults;
            if (c.kind != ControlKind::PushButton)
                problems.push_back(control + "only a push button can be default");
        }
        // Several edit flags on one control give a single problem.
        if ((c.styles & (kPassword | kNumber | kReadOnly | kMultiLine | kAnyText)) != 0 &&
            c.kind != ControlKind::Edit) {
            problems.push_back(control + "edit styles on a " + std::string(controlKindName(c.kind)));
        }
    }
    // No default button at all is accepted.
    if (defaults > 1) problems.push_back(where + "more than one default button");
    return problems;
}

}  // namespace ui
