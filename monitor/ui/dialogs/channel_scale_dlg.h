// Dialog 131, the amplitude popup: a small modeless tool window (a caption with a close box, no
// minimise or maximise) beside a channel button in which one channel's display range is halved
// (1010), doubled (1012) or typed (1048 maximum, 1049 minimum, applied by 1014). Static 1008
// shows the channel's display name whole: the popup grows wider for a long name, never narrower.
// Its caption is the channel's display name too.
//
// Its host (the view, through channel_scale_host.h) creates it on the first button click and
// hands it a new channel on every later click (`setChannel`, then `Refresh`). Enter and Esc
// hide it; its close box tells the host (`OnAmplitudePopupClosed`) and deletes it once its window
// is gone, so the next click makes a new one.
//
// Lifetime of the channel: the popup keeps a plain pointer to one of the shown channels.
// The host drops it (`dropChannel`) when the groups are rebuilt or the link stops, and the popup
// also asks the host whether the channel is still one of the shown ones before every use: it
// never reaches a freed channel. Without a channel the buttons do nothing and the fields are empty.
// GUI thread only; a child of the view, so it goes with it.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

namespace monitor {
struct ChannelDisplay;
}

class ChannelScaleHost;

class CChannelScaleDlg : public ui::Dialog {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 131;
    static constexpr int kMaxId = 1048;
    static constexpr int kNameId = 1008;
    static constexpr int kMinId = 1049;
    static constexpr int kZoomInId = 1010;
    static constexpr int kZoomOutId = 1012;
    static constexpr int kApplyId = 1014;

    static const ui::DialogTemplate& dialogTemplateData();

    // `host` must be `parent` or outlive the popup: the popup is a child of the view it serves.
    CChannelScaleDlg(ChannelScaleHost* host, monitor::ChannelDisplay* channel, QWidget* parent = nullptr);

    monitor::ChannelDisplay* channel() const { return channel_; }
    void setChannel(monitor::ChannelDisplay* channel);
    // Forgets the channel (the groups are being rebuilt or its link stopped) and empties the fields.
    void dropChannel();
    // Maximum, minimum and name from the current channel; controls filled.
    void Refresh();

    void OnZoomIn();
    void OnZoomOut();
    // Reads the typed range; when maximum and minimum differ, the channel takes them and the view
    // redraws. Equal values change nothing.
    void OnApply();

  protected:
    bool onInitDialog() override;
    void doDataExchange(ui::DataExchange& dx) override;
    void onClose() override;

  private:
    // The channel, when it is still one of the shown channels; otherwise the channel is dropped.
    monitor::ChannelDisplay* liveChannel();
    void takeFromChannel();
    // Widens static 1008 (and the popup, the buttons moving right) until the name fits.
    void fitName();

    ChannelScaleHost* host_;
    monitor::ChannelDisplay* channel_ = nullptr;
    std::uint64_t channelSerial_ = 0;  // the channel's serial when it was given
    std::string name_;
    float max_ = 0.0f;
    float min_ = 0.0f;
};
