// Include once in a Qt test program: a test environment that builds the application object on
// the offscreen platform (unless another platform was asked for), keeps numbers in the C locale
// as the programs do, makes the application's font larger by TEST_FONT_SCALE when that is set
// (text-only scaling: "1.25" for a font 25 % larger), and turns the dialog layer's reported failures (an
// unscripted message box, a script that left a dialog open, a click on a disabled control, a mistyped control
// id) into test failures. A dialog run modally without a script fails instead of waiting.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <clocale>
#include <memory>

#include "platform/ui/dialog_runner.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/failure_reporter.h"

namespace testsupport {

// A modal run that no test scripted would block on exec(): fail it at once instead.
class UnscriptedDialogRunner : public ui::DialogRunner {
  public:
    int run(ui::Dialog& dialog) override {
        ui::reportFailure("dialog " + std::to_string(dialog.dialogTemplate().id) +
                          " was run without a script");
        return ui::IDCANCEL;
    }
};

class QtAppEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argc_, argv_);
        if (const double scale = qEnvironmentVariable("TEST_FONT_SCALE").toDouble(); scale > 0) {
            QFont font = QApplication::font();
            font.setPointSizeF(font.pointSizeF() * scale);
            QApplication::setFont(font);
        }
        std::setlocale(LC_NUMERIC, "C");
        ui::installFontSubstitutes();
        ui::setFailureReporter([](const std::string& message) { ADD_FAILURE() << message; });
        ui::setDialogRunner(&unscripted_);
    }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    char name_[8] = "test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
    UnscriptedDialogRunner unscripted_;
};

inline ::testing::Environment* const qtAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace testsupport
