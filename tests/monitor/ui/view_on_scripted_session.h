// A fixture of the view tests: the monitor's view, offscreen at the program's first size, fed by
// a session adapter on a session document of three channels over a scripted link, with the
// dialog layer installed.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/plenvar_view.h"
#include "monitor/ui/session_adapter.h"
#include "scripted_session.h"
#include "support/qt_test_app.h"

namespace testsupport {

class ViewOnScriptedSession : public ::testing::Test {
  protected:
    void SetUp() override {
        monitor::installDialogLayer();
        view_.resize(1091, 348);
        session_.OnInitialUpdate();
    }

    // `blocks` blocks of `amplitude` counts into every channel, drawn.
    void drawBlocks(int blocks, int amplitude) {
        doc_.pushBlocks(blocks, amplitude);
        session_.PumpNewData();
    }

    QtAppGuard app_;
    CPlenvarView view_;
    SessionAdapter session_{view_, &view_};
    ScriptedSession doc_{session_};
};

}  // namespace testsupport
