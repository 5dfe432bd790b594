#include "monitor/ui/channel_button.h"

#include "monitor/ui/plenvar_view.h"

CChannelButton::CChannelButton(CPlenvarView* view, int id, QWidget* parent)
    : QPushButton(parent), view_(view), id_(id) {
    setObjectName(QString::number(id));
    setFlat(true);
    setVisible(false);
    connect(this, &QPushButton::clicked, this, &CChannelButton::OnClicked);
}

void CChannelButton::OnClicked() {
    if (view_ != nullptr && group_ != nullptr) view_->ShowAmplitudePopup(popupPosition_, group_);
}
