// A channel's button in the view's left column: shows the channel's display name and its
// tooltip; a click asks its host (the view) for the channel's amplitude popup at the button's
// place.
// Created once by the view (ids 1024 to 1063), assigned to a channel at every relayout.
// GUI thread only.
#pragma once

#include <QPoint>
#include <QPushButton>

namespace monitor {
struct ChannelDisplay;
}

class ChannelScaleHost;

class CChannelButton : public QPushButton {
    Q_OBJECT

  public:
    static constexpr int kFirstId = 1024;
    static constexpr int kCount = 40;

    CChannelButton(ChannelScaleHost* host, int id, QWidget* parent);

    int id() const { return id_; }
    monitor::ChannelDisplay* channel() const { return channel_; }
    void setChannel(monitor::ChannelDisplay* channel) { channel_ = channel; }
    // The popup's place: the button's left and top edges in the view.
    QPoint popupPosition() const { return popupPosition_; }
    void setPopupPosition(QPoint position) { popupPosition_ = position; }

  private:
    void OnClicked();

    ChannelScaleHost* host_;
    int id_;
    monitor::ChannelDisplay* channel_ = nullptr;
    QPoint popupPosition_;
};
