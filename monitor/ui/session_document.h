// What the session adapter (session_adapter.h) needs from the session document: the ready flag,
// the site, the link's state, the channels as shown and their rings, the timer work of the
// document and the recorder, and the reply renderer with its restart flag. The windows never
// reach the document's engine through it: the program gives the adapter an implementation over
// its `CPlenvarDoc` (document_view_adapter.h), tests a scripted double. GUI thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "monitor/core/config/channel_display.h"
#include "monitor/core/link/block_ring.h"
#include "monitor/core/params/restart_flag.h"

namespace monitor {

class SessionDocument {
  public:
    virtual ~SessionDocument() = default;

    // The document's ready flag: no timer of the adapter does anything before it is set.
    virtual bool ready() const = 0;
    // A site has been chosen.
    virtual bool hasCurrentSite() const = 0;
    // The current site's name (UTF-8), empty without one.
    virtual std::string siteName() const = 0;
    // `GetLinkState`: 0 no link thread or not connected, 1 connected, 2 listening.
    virtual int linkState() const = 0;
    // How each channel is shown, one per channel group in the groups' order; rebuilt in this
    // same list with the groups, announced by hint 103.
    virtual ChannelDisplayList& channels() = 0;
    // The sample ring of channel index `channelIndex`, or null when there is none.
    virtual BlockRing* sampleRing(std::int32_t channelIndex) = 0;
    // The reply ring, or null when there is none.
    virtual BlockRing* replyRing() = 0;
    // Samples per second of the newest block the link stored for channel index `channelIndex`
    // (0 before the first).
    virtual std::int32_t sampleRate(std::int32_t channelIndex) const = 0;

    // Timers 3, 4 and 5.
    virtual void onRecorderTimer() = 0;
    virtual void onStatusTimer() = 0;
    virtual void onConnectTimer() = 0;

    // `RenderReply` of one received frame (code to CRC): the text for the message window,
    // empty when the reply shows nothing. The frame is the adapter's own copy.
    virtual std::string renderReply(std::span<const std::uint8_t> frame) = 0;
    virtual RestartFlag restartFlag() const = 0;
    virtual void setRestartFlag(RestartFlag flag) = 0;
    // `SendRestart`: the restart frame 0xA078 (a failed send shows its own box).
    virtual void sendRestart() = 0;
    // The document's title (the frame's caption shows it).
    virtual void setTitle(std::string_view title) = 0;
    // `GetBlockMeanAndPeak` of a block for the level meters; false for an empty block.
    virtual bool blockMeanAndPeak(std::span<const std::int32_t> samples, std::int32_t& mean,
                                  std::int32_t& peak) const = 0;
};

}  // namespace monitor
