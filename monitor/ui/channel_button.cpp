/*
 * Sets up a flat button, hidden at first and named after its id; a click reaches the host only
 * when host and channel are both set.
 */
#include "monitor/ui/channel_button.h"

#include "monitor/ui/channel_scale_host.h"

CChannelButton::CChannelButton(ChannelScaleHost* host, int id, QWidget* parent)
    : QPushButton(parent), host_(host), id_(id) {
    setObjectName(QString::number(id));
    setFlat(true);
    setVisible(false);
    connect(this, &QPushButton::clicked, this, &CChannelButton::OnClicked);
}

void CChannelButton::OnClicked() {
    if (host_ != nullptr && channel_ != nullptr) host_->ShowAmplitudePopup(popupPosition_, channel_);
}
