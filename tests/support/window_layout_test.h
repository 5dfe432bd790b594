// The layout check as a test step: shows a window, keeps its picture under the build folder
// (dialog-screenshots/scale-<factor>/<name>.png, the factor from QT_SCALE_FACTOR) for anyone to
// look at, and fails with every fault `layoutFaults` finds in it. GUI thread only.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QPixmap>
#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace testsupport
