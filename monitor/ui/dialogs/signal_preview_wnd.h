// The preview of one control signal's waveform: a white, framed area with the ten steps drawn
// as a red square wave (control_signal.h gives the geometry). GUI thread only.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

#include "monitor/core/settings/control_signal.h"

class CSignalPreviewWnd : public QWidget {
    Q_OBJECT
  public:
    explicit CSignalPreviewWnd(QWidget* parent = nullptr);

    // Level i := bit 9 − i of `pattern`; repaints.
    void SetPattern(std::uint16_t pattern);
    std::uint16_t pattern() const { return pattern_; }
    const std::array<int, monitor::kWaveformSteps>& levels() const { return levels_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::uint16_t pattern_ = 0;
    std::array<int, monitor::kWaveformSteps> levels_{};
};
