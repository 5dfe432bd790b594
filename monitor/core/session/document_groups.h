// The session document's channel groups, with the rings the link thread writes. The link is
// given them when it is attached; code that stands in for the link thread (tests and
// benchmarks, which write blocks into the rings as the link does) reaches them here. Nothing
// else includes this header (tests/layering checks it): the rest of the program reaches a
// channel's ring through the document's `sampleRing`, `replyRing` and `sampleRate`.
// GUI thread only, as the document.
#pragma once

#include "monitor/core/link/channel_group.h"

namespace monitor {

class CPlenvarDoc;

ChannelGroupList& DocumentChannelGroups(CPlenvarDoc& document);
const ChannelGroupList& DocumentChannelGroups(const CPlenvarDoc& document);

}  // namespace monitor
