// The range commands on one channel as it is shown: the rules of display_range.h applied to the
// channel's display range with its unit and factor. GUI thread only (the channels are the
// document's, changed by the view's commands and the amplitude popup).
#pragma once

#include <cstdint>

#include "monitor/core/config/channel_display.h"

namespace monitor {

// `zoomIn`: the range halved about its centre.
void zoomChannelIn(ChannelDisplay& channel);
// `zoomOut`: the range doubled about its centre (kept when that cannot be shown).
void zoomChannelOut(ChannelDisplay& channel);
// `centreOnMean`: the range centred on `blockMean` (counts), its width kept.
void centreChannel(ChannelDisplay& channel, std::int32_t blockMean);
// `autoCentreRange`: turning automatic centring on. Reports whether the range changed.
bool autoCentreChannel(ChannelDisplay& channel);

}  // namespace monitor
