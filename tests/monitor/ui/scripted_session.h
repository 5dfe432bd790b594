// A real session document over a scripted link (no thread), for the tests of the view and of
// the session adapter. The document is made on the adapter it is given (its user interface),
// in a folder of its own whose cfg/channel.cfg names the channels 垂直向, 东西向 and 北南向 (in
// counts); the site "演示台" of `channels` channels at `rate` samples per second in
// `blocksPerSecond` blocks is chosen with Connect, and the link reports the connection. The test
// fills the rings through the groups the link was given, as the link thread does, and moves the
// document's clock by hand.
//
// The adapter must outlive the session; the session takes its document away from the adapter
// when it goes.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "monitor/core/link/channel_group.h"
#include "monitor/core/session/document_test_doubles.h"
#include "monitor/core/session/plenvar_doc.h"
#include "monitor/ui/session_adapter.h"
#include "platform/text/gbk_codec.h"
#include "protocol/instrument_frame.h"
#include "support/qt_app.h"
#include "support/temp_folder.h"

namespace testsupport {

inline monitor::ChannelFormat channelFormat(int chn, int samplesPerSecond, int blocksPerSecond) {
    monitor::ChannelFormat f;
    f.chn_id = chn;
    f.samp = samplesPerSecond;
    f.phase = 1;
    f.data_cnt = samplesPerSecond / blocksPerSecond;
    f.blocks_per_second = blocksPerSecond;
    return f;
}

// A client site of `channels` channels at `rate` samples per second in `blocksPerSecond` blocks.
inline monitor::SiteLinkRecord viewSite(std::string name, int rate, int blocksPerSecond, int channels = 3) {
    monitor::SiteLinkRecord site;
    site.name = std::move(name);
    site.protocol = monitor::SiteProtocol::Client;
    site.ip_addr = "192.168.1.10";
    site.cmd_port = 5001;
    site.user = "guest";
    site.password = "secret";
    site.ch_sum = channels;
    site.sens_sum = 1;
    for (int i = 0; i < channels; ++i)
        site.formats[static_cast<std::size_t>(i)] = channelFormat(i + 1, rate, blocksPerSecond);
    return site;
}

// A reply frame as the reply ring stores it (code field to CRC).
inline std::vector<std::uint8_t> replyFrame(std::uint16_t code, const std::vector<std::uint8_t>& payload) {
    const std::vector<std::uint8_t> whole = monitor::InstrumentFrame::build(code, payload);
    return std::vector<std::uint8_t>(whole.begin() + 4, whole.end());
}

class ScriptedSession {
  public:
    static constexpr std::int32_t kFirstSecond = 1700000000;  // the first block's second

    // With `newDocument` false the document's new-document step has not run: it is not ready.
    explicit ScriptedSession(SessionAdapter& adapter, int rate = 100, int blocksPerSecond = 5,
                             int channels = 3, bool newDocument = true)
        : adapter_(adapter), rate_(rate), bps_(blocksPerSecond) {
        writeChannelNames({"垂直向", "东西向", "北南向"});
        monitor::DocumentSettings settings;
        settings.appFolder = folder_.path();
        settings.dataFolder = folder_.path() / "data";
        doc_ = std::make_unique<monitor::CPlenvarDoc>(
            adapter, settings, nullptr,
            [this]() -> std::unique_ptr<monitor::DocumentLink> {
                auto made = std::make_unique<monitor::testing::ScriptedLink>(log_);
                link_ = made.get();
                return made;
            },
            [this] { return clock_.now; });
        if (newDocument) doc_->OnNewDocument();
        adapter_.setDocument(doc_.get());
        chooseSite(viewSite("演示台", rate, blocksPerSecond, channels));
    }
    ~ScriptedSession() {
        adapter_.setDocument(nullptr);
        adapter_.setSiteChooser({});
    }
    ScriptedSession(const ScriptedSession&) = delete;
    ScriptedSession& operator=(const ScriptedSession&) = delete;

    monitor::CPlenvarDoc& doc() { return *doc_; }
    monitor::testing::ScriptedLink& link() { return *link_; }
    monitor::testing::ManualClock& clock() { return clock_; }
    monitor::ChannelDisplayList& channels() { return doc_->channels(); }
    const std::filesystem::path& folder() const { return folder_.path(); }

    // The channel names of cfg/channel.cfg (counts), taken by the next site choice.
    void writeChannelNames(const std::vector<std::string>& names) {
        std::filesystem::create_directories(folder_.path() / "cfg");
        std::ofstream out(folder_.path() / "cfg" / "channel.cfg", std::ios::binary | std::ios::trunc);
        for (const std::string& name : names) out << text::utf8ToGbk(name) << " 0 1.0\r\n";
    }
    // Chooses `site` in the connection manager with Connect, as the user does: the groups are
    // rebuilt and the link is started; the link then reports a connection, which the watchdog
    // takes at once.
    void chooseSite(const monitor::SiteLinkRecord& site) {
        doc_->sites().push_back(std::make_unique<monitor::CQKSitelinkObj>(site));
        const int index = static_cast<int>(doc_->sites().size()) - 1;
        adapter_.setSiteChooser([index](const monitor::ConnectionManagerRequest&) {
            return monitor::ConnectionChoice{2, index, false};
        });
        doc_->OnConnectionManager();
        phase_.assign(3, 0);
        if (link_ == nullptr) return;
        link_->state = 1;
        doc_->OnConnectTimer();
    }

    // Pushes one block of a 2 Hz sine of `amplitude` counts into group `g`'s ring, as the link
    // thread stores it (the group's sample rate follows the block).
    void pushBlock(std::size_t g, int amplitude, std::int16_t status = 0) {
        monitor::ChannelGroup& group = *groups().at(g);
        const int count = rate_ / bps_;
        // The block's time is that of its first sample.
        monitor::BlockHeader h;
        h.time = kFirstSecond + static_cast<std::int32_t>(phase_[g] / rate_);
        h.offset = static_cast<std::int16_t>(phase_[g] % rate_);
        h.status = status;
        h.rate = static_cast<std::int16_t>(rate_);
        h.phase = 1;
        std::vector<std::int32_t> samples(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const double t = static_cast<double>(phase_[g]++) / rate_;
            samples[static_cast<std::size_t>(i)] =
                static_cast<std::int32_t>(amplitude * std::sin(2 * M_PI * 2.0 * t));
        }
        group.sampleRing.pushSamples(h, samples);
        group.sampleRate = rate_;
    }
    // `blocks` rounds of one block of `amplitude` counts into each group in turn.
    void pushBlocks(int blocks, int amplitude = 800) {
        for (int b = 0; b < blocks; ++b) {
            for (std::size_t g = 0; g < 3; ++g) pushBlock(g, amplitude);
        }
    }
    // A block of group `g` lost on the way (a bad checksum, a drop): its time passes, nothing
    // reaches the ring.
    void loseBlock(std::size_t g) { phase_.at(g) += rate_ / bps_; }
    // A reply frame (code field to CRC) into the reply ring.
    void pushReply(const std::vector<std::uint8_t>& frame) {
        monitor::ReplyRingOf(groups())->pushBytes(frame);
    }
    // The groups the link writes.
    monitor::ChannelGroupList& groups() { return *link_->attachedGroups; }

  private:
    SessionAdapter& adapter_;
    int rate_;
    int bps_;
    TempFolder folder_;
    monitor::testing::EventLog log_;
    monitor::testing::ScriptedLink* link_ = nullptr;
    monitor::testing::ManualClock clock_;
    std::unique_ptr<monitor::CPlenvarDoc> doc_;
    std::vector<long> phase_ = std::vector<long>(3, 0);
};

}  // namespace testsupport
