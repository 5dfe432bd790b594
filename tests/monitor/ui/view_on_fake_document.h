// A fixture of the view tests: the monitor's view, offscreen at the program's first size, on a
// fake document of three channels, with the dialog layer installed.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "fake_view_document.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/plenvar_view.h"
#include "support/qt_test_app.h"

namespace testsupport {

class ViewOnFakeDocument : public ::testing::Test {
  protected:
    void SetUp() override {
        monitor::installDialogLayer();
        view_.setDocument(&doc_);
        view_.resize(1091, 348);
        view_.OnInitialUpdate();
    }

    // `blocks` blocks of `amplitude` counts into every channel, drawn.
    void drawBlocks(int blocks, int amplitude) {
        for (int b = 0; b < blocks; ++b) {
            for (std::size_t g = 0; g < 3; ++g) doc_.pushBlock(g, amplitude);
        }
        view_.PumpNewData();
    }

    QtAppGuard app_;
    FakeViewDocument doc_;
    CPlenvarView view_;
};

}  // namespace testsupport
