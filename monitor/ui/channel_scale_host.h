// What the channel buttons and the amplitude popup ask of the window that shows the channels
// (the waveform view): the popup at a button, the range commands of one channel, the redraw
// after a typed range, and whether a channel they hold is still one of the shown ones. They know
// the view only through this, so neither includes it.
//
// GUI thread only.
#pragma once

#include <QPoint>
#include <cstdint>

namespace monitor {
struct ChannelDisplay;
}

class CChannelScaleDlg;

class ChannelScaleHost {
  public:
    virtual ~ChannelScaleHost() = default;

    // The amplitude popup of `channel` at `position` (a button's left and top edges in the host).
    virtual void ShowAmplitudePopup(QPoint position, monitor::ChannelDisplay* channel) = 0;
    // The popup's close box: the next click makes a new popup.
    virtual void OnAmplitudePopupClosed(CChannelScaleDlg* popup) = 0;
    virtual void ZoomChannelIn(monitor::ChannelDisplay& channel) = 0;
    virtual void ZoomChannelOut(monitor::ChannelDisplay& channel) = 0;
    // Restarts every sweep and draws again; then every channel's tip from its current values.
    virtual void RedrawView() = 0;
    virtual void RefreshChannelTips() = 0;
    // Whether `channel` is one of the shown channels now and still the very channel that had `serial`
    // (by address and serial only; nothing is read through it).
    virtual bool isLiveChannel(const monitor::ChannelDisplay* channel, std::uint64_t serial) const = 0;
};
