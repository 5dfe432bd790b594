// The layout check as a test step: shows a window, keeps its picture under the build folder
// (dialog-screenshots/scale-<factor>[-font-<scale>]/<name>.png, the factor from QT_SCALE_FACTOR,
// the font's scale from TEST_FONT_SCALE) for anyone to look at, and fails with every fault
// `layoutFaults` finds in it; or checks a dialog in every state its choices put it in.
//
// A test program that includes this runs on a screen of the size the check asks the windows to
// fit (support/layout_screen.h). GUI thread only.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QMessageBox>
#include <QPixmap>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/text/string_table.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_service.h"
#include "support/window_layout_check.h"

namespace testsupport {

// The scale the windows are drawn at, as QT_SCALE_FACTOR gives it ("1" without it).
inline std::string screenScaleName() {
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    return factor.isEmpty() ? std::string("1") : factor.toStdString();
}

// The folder of the pictures: the scale, and the font's scale when the font is larger.
inline std::string screenshotFolderName() {
    const QByteArray font = qgetenv("TEST_FONT_SCALE");
    return "scale-" + screenScaleName() + (font.isEmpty() ? std::string() : "-font-" + font.toStdString());
}

inline void expectWholeLayout(QWidget& window, const std::string& name,
                              const std::vector<ControlInspector>& inspectors = {},
                              unsigned leftOut = kNoRuleLeftOut) {
    window.show();
    // The picture as the user sees the window: scroll bars come and go in a later pass.
    QCoreApplication::processEvents();
    const std::filesystem::path folder =
        std::filesystem::path(PROJECT_BINARY_DIR) / "dialog-screenshots" / screenshotFolderName();
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / (name + ".png");
    EXPECT_TRUE(window.grab().save(QString::fromStdString(file.string()), "PNG")) << file;
    std::string faults;
    for (const std::string& fault : layoutFaults(window, name, inspectors, leftOut)) faults += "\n  " + fault;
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

// The program's message boxes, as its message service builds them: one for each of the `count`
// longest texts of its string table that can be a box's (the texts of the message window, with
// their CR LF line ends, are left out), and boxes that name a file of 40 characters in a long
// path (a box shows outside names whole too), each named "<prefix>_<n>".
inline void expectMessageBoxesWhole(const text::StringTable& table, const std::string& prefix,
                                    std::size_t count = 12) {
    std::vector<text::StringEntry> longest;
    for (const text::StringEntry& e : table.entries()) {
        if (e.text.find('\r') == std::string_view::npos) longest.push_back(e);
    }
    std::sort(longest.begin(), longest.end(), [](const text::StringEntry& a, const text::StringEntry& b) {
        return a.text.size() > b.text.size();
    });
    longest.resize(std::min(count, longest.size()));
    std::vector<ui::MessageRequest> requests;
    for (const text::StringEntry& e : longest) {
        requests.push_back({e.id, std::string(e.text), ui::appCaption(), ui::MessageButtons::YesNo});
    }
    const std::string path = "/home/observer/recordings/2026/12/18/" + kLongFileName.toStdString();
    requests.push_back({0, "打开文件失败！\n" + path, ui::appCaption(), ui::MessageButtons::Ok});
    requests.push_back({0, "文件" + kLongFileName.toStdString() + "已存在，是否覆盖？", ui::appCaption(),
                        ui::MessageButtons::YesNoCancel});
    int n = 0;
    for (const ui::MessageRequest& request : requests) {
        QMessageBox box;
        ui::buildMessageBox(box, request);
        expectWholeLayout(
            box, prefix + "_" + std::to_string(n++) +
                     (request.stringId != 0 ? "_string_" + std::to_string(request.stringId) : std::string()));
    }
}

}  // namespace testsupport
