// The screen the layout check asks the windows to fit: the available area of a 1366×768 screen
// at scale 1 (a panel may take 40 pixels), of a 1920×1080 screen at higher scales, in logical
// pixels (`layoutScreenArea`). A test program that includes this runs on such a screen: on the
// offscreen platform, its one screen is made that large before the application exists, so that
// windows open as they would there. Another platform is left as it is.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QSize>
#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

// The screen's available area the windows must fit, in logical pixels, at the scale the test
// runs with (QT_SCALE_FACTOR).
inline QSize layoutScreenArea() {
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    const double scale = factor.isEmpty() ? 1.0 : factor.toDouble();
    if (!(scale > 1.0)) return QSize(1366, 728);
    return QSize(static_cast<int>(1920 / scale), static_cast<int>(1080 / scale) - 40);
}

// Before the application exists: the offscreen platform's screen becomes the area the check asks
// for (in device pixels at the scale in use). Another platform is left as it is.
inline const bool layoutScreenConfigured = [] {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen") return false;
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    const double scale = factor.isEmpty() ? 1.0 : factor.toDouble();
    const QSize area = layoutScreenArea();
    const int width = static_cast<int>(area.width() * scale + 0.5);
    const int height = static_cast<int>(area.height() * scale + 0.5);
    const std::filesystem::path folder = std::filesystem::path(PROJECT_BINARY_DIR) / "layout-screens";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file =
        folder / (std::to_string(width) + "x" + std::to_string(height) + ".json");
    // Written aside and renamed: test programs running side by side read it whole.
    const std::filesystem::path aside =
        file.string() + "." + std::to_string(QCoreApplication::applicationPid());
    std::ofstream(aside) << "{\"screens\": [{\"name\": \"layout\", \"x\": 0, \"y\": 0, \"width\": " << width
                         << ", \"height\": " << height << "}]}\n";
    std::filesystem::rename(aside, file);
    qputenv("QT_QPA_PLATFORM",
            QByteArray("offscreen:configfile=") + QByteArray::fromStdString(file.string()));
    return true;
}();

}  // namespace testsupport
