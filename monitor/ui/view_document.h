// What the waveform view needs from the session document, and what it tells the windows around
// it. The view never reaches the document's engine directly: the program gives it an adapter of
// its `CPlenvarDoc`, tests a scripted double. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "monitor/core/link/channel_group.h"
#include "monitor/core/params/restart_flag.h"

class QString;

namespace monitor {

class ViewDocument {
  public:
    virtual ~ViewDocument() = default;

    // The document's ready flag: no timer of the view does anything before it is set.
    virtual bool ready() const = 0;
    // A site has been chosen.
    virtual bool hasCurrentSite() const = 0;
    // The current site's name (UTF-8), empty without one.
    virtual std::string siteName() const = 0;
    // `GetLinkState`: 0 no link thread or not connected, 1 connected, 2 listening.
    virtual int linkState() const = 0;
    // The channel groups; rebuilt only between hint 103s, never under the view's feet.
    virtual ChannelGroupList& groups() = 0;

    // Timers 3, 4 and 5.
    virtual void onRecorderTimer() = 0;
    virtual void onStatusTimer() = 0;
    virtual void onConnectTimer() = 0;

    // `RenderReply` of one received frame (code to CRC): the text for the message window,
    // empty when the reply shows nothing. The frame is the view's own copy.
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

// The view's calls out to the other windows. Any of them may be empty (nothing happens).
struct ViewOutputs {
    // `SetToolbarTimeText`: the main toolbar's read-only box 101.
    std::function<void(const QString&)> toolbarTime;
    // `CStatusPanelBar::ShowLevel` (channel code, value in counts, kind 1 zero offset / 2 peak).
    std::function<void(int, std::int32_t, int)> showLevel;
    // `CMessageWindow::AppendText` and `ShowMessageWindow`.
    std::function<void(const std::string&)> appendMessage;
    std::function<void()> showMessageWindow;
    // The Yes/No question string 241; true for Yes. Without it the question is answered No.
    std::function<bool()> askRestart;
};

}  // namespace monitor
