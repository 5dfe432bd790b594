// The layout check as a test step: shows a window, keeps its picture under the build folder
// (dialog-screenshots/scale-<factor>/<name>.png, the factor from QT_SCALE_FACTOR) for anyone to
// look at, and fails with every fault `layoutFaults` finds in it; or checks a dialog in every
// state its choices put it in. GUI thread only.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QPixmap>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/message_service.h"
#include "support/window_layout_check.h"

namespace testsupport {

// The scale the windows are drawn at, as QT_SCALE_FACTOR gives it ("1" without it).
inline std::string screenScaleName() {
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    return factor.isEmpty() ? std::string("1") : factor.toStdString();
}

inline void expectWholeLayout(QWidget& window, const std::string& name,
                              const std::vector<ControlInspector>& inspectors = {}) {
    window.show();
    const std::filesystem::path folder =
        std::filesystem::path(PROJECT_BINARY_DIR) / "dialog-screenshots" / ("scale-" + screenScaleName());
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / (name + ".png");
    EXPECT_TRUE(window.grab().save(QString::fromStdString(file.string()), "PNG")) << file;
    std::string faults;
    for (const std::string& fault : layoutFaults(window, name, inspectors)) faults += "\n  " + fault;
    EXPECT_TRUE(faults.empty()) << "layout faults (picture " << file.string() << "):" << faults;
    window.hide();
}

// Answers every box with Cancel: the sweep over the choices may meet a dialog's own messages.
class CancelEveryBox : public ui::MessageService {
  public:
    int show(const ui::MessageRequest&) override { return ui::IDCANCEL; }
};

// Every state a choice puts the dialog in: each entry of each drop-down list and list box, each
// radio button and both states of each check box, chosen as a user would, with the layout
// checked after each (labels, units and the controls shown follow the choice). The dialog's own
// messages on the way are answered with Cancel.
inline void expectWholeLayoutInEveryChoice(ui::Dialog& dlg, const std::string& name,
                                           const std::vector<ControlInspector>& inspectors = {}) {
    CancelEveryBox cancel;
    ui::ScopedMessageService quiet(cancel);
    dlg.show();
    std::string faults;
    const auto check = [&](const std::string& state) {
        for (const std::string& fault : layoutFaults(dlg, name + " (" + state + ")", inspectors))
            faults += "\n  " + fault;
    };
    for (const ui::ControlTemplate& control : dlg.dialogTemplate().controls) {
        if (control.id == ui::kStaticId || !dlg.isItemVisible(control.id) || !dlg.isItemEnabled(control.id))
            continue;
        if (control.kind == ui::ControlKind::DropList) {
            for (int index = 0; index < dlg.itemCount(control.id); ++index) {
                if (dlg.userSelect(control.id, index))
                    check("entry " + std::to_string(index) + " of " + std::to_string(control.id));
            }
        } else if (control.kind == ui::ControlKind::ListBox) {
            for (int index = 0; index < dlg.itemCount(control.id); ++index) {
                if (dlg.userSelect(control.id, index))
                    check("row " + std::to_string(index) + " of " + std::to_string(control.id));
            }
        } else if (control.kind == ui::ControlKind::RadioButton) {
            if (dlg.userClick(control.id)) check("radio " + std::to_string(control.id));
        } else if (control.kind == ui::ControlKind::CheckBox) {
            // Both states of the box, ending where it began.
            for (int click = 0; click < 2; ++click) {
                if (dlg.userClick(control.id)) check("check box " + std::to_string(control.id) + " clicked");
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << "layout faults:" << faults;
    dlg.hide();
}

}  // namespace testsupport
