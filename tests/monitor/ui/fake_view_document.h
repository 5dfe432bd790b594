// A scripted session document for the view and session adapter tests: channel groups and their
// displays of a site built with the real BuildChannelGroups and BuildChannelDisplays, rings
// filled by the test as the link thread would, and a record of every call the session adapter
// makes.
#pragma once

#include <QApplication>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "monitor/core/link/channel_group.h"
#include "monitor/ui/session_document.h"
#include "support/qt_app.h"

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

class FakeViewDocument : public monitor::SessionDocument {
  public:
    static constexpr std::int32_t kFirstSecond = 1700000000;  // the first block's second

    // Three channels at `rate` samples per second in `blocksPerSecond` blocks.
    explicit FakeViewDocument(int rate = 100, int blocksPerSecond = 5, int channels = 3)
        : rate_(rate), bps_(blocksPerSecond) {
        monitor::SiteLinkRecord site;
        site.name = "演示台";
        site.ch_sum = channels;
        for (int i = 0; i < channels; ++i) site.formats[i] = channelFormat(i + 1, rate, blocksPerSecond);
        std::vector<monitor::ChannelNameEntry> names = {{"垂直向", monitor::kUnitCount, 1.0f},
                                                        {"东西向", monitor::kUnitCount, 1.0f},
                                                        {"北南向", monitor::kUnitCount, 1.0f}};
        rebuild(site, names);
    }

    // The groups and their displays of `site`, as the document builds them; the groups' result.
    int rebuild(const monitor::SiteLinkRecord& site, const std::vector<monitor::ChannelNameEntry>& names) {
        const int built = monitor::BuildChannelGroups(&site, groups_);
        channels_ =
            groups_.empty() ? monitor::ChannelDisplayList{} : monitor::BuildChannelDisplays(site, names);
        return built;
    }

    // Pushes one block of a sine of `amplitude` counts into group `g`'s ring, as the link
    // thread stores it (the group's sample rate follows the block).
    void pushBlock(std::size_t g, int amplitude, std::int16_t status = 0) {
        monitor::ChannelGroup& group = *groups_.at(g);
        const int rate = rate_;
        const int count = rate / bps_;
        // The block's time is that of its first sample.
        monitor::BlockHeader h;
        h.time = kFirstSecond + static_cast<std::int32_t>(phase_[g] / rate);
        h.offset = static_cast<std::int16_t>(phase_[g] % rate);
        h.status = status;
        h.rate = static_cast<std::int16_t>(rate);
        h.phase = 1;
        std::vector<std::int32_t> samples(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const double t = static_cast<double>(phase_[g]++) / rate;
            samples[static_cast<std::size_t>(i)] =
                static_cast<std::int32_t>(amplitude * std::sin(2 * M_PI * 2.0 * t));
        }
        group.sampleRing.pushSamples(h, samples);
        group.sampleRate = rate;
    }
    // A block of group `g` lost on the way (a bad checksum, a drop): its time passes, nothing
    // reaches the ring.
    void loseBlock(std::size_t g) { phase_.at(g) += rate_ / bps_; }
    void pushReply(const std::vector<std::uint8_t>& frame) {
        monitor::ReplyRingOf(groups_)->pushBytes(frame);
    }

    bool ready() const override { return ready_; }
    bool hasCurrentSite() const override { return hasSite_; }
    std::string siteName() const override { return "演示台"; }
    int linkState() const override { return linkState_; }
    monitor::ChannelGroupList& groups() { return groups_; }
    monitor::ChannelDisplayList& channels() override { return channels_; }
    monitor::BlockRing* sampleRing(std::int32_t channelIndex) override {
        return monitor::SampleRingOf(groups_, channelIndex);
    }
    monitor::BlockRing* replyRing() override { return monitor::ReplyRingOf(groups_); }
    std::int32_t sampleRate(std::int32_t channelIndex) const override {
        return monitor::SampleRateOf(groups_, channelIndex);
    }
    void onRecorderTimer() override { ++recorderTicks; }
    void onStatusTimer() override { ++statusTicks; }
    void onConnectTimer() override { ++connectTicks; }
    std::string renderReply(std::span<const std::uint8_t> frame) override {
        rendered.emplace_back(frame.begin(), frame.end());
        return render ? render(frame) : std::string();
    }
    monitor::RestartFlag restartFlag() const override { return flag; }
    void setRestartFlag(monitor::RestartFlag f) override { flag = f; }
    void sendRestart() override { ++restarts; }
    void setTitle(std::string_view t) override { title = std::string(t); }
    bool blockMeanAndPeak(std::span<const std::int32_t> samples, std::int32_t& mean,
                          std::int32_t& peak) const override {
        if (samples.empty()) return false;
        std::int64_t sum = 0;
        std::int64_t p = 0;
        for (std::int32_t v : samples) {
            sum += v;
            p = std::max<std::int64_t>(p, std::llabs(v));
        }
        mean = static_cast<std::int32_t>(sum / static_cast<std::int64_t>(samples.size()));
        peak = static_cast<std::int32_t>(p);
        return true;
    }

    bool ready_ = true;
    bool hasSite_ = true;
    int linkState_ = 1;
    int recorderTicks = 0;
    int statusTicks = 0;
    int connectTicks = 0;
    int restarts = 0;
    std::string title;
    monitor::RestartFlag flag = monitor::RestartFlag::Nothing;
    std::vector<std::vector<std::uint8_t>> rendered;
    std::function<std::string(std::span<const std::uint8_t>)> render;

  private:
    int rate_;
    int bps_;
    monitor::ChannelGroupList groups_;
    monitor::ChannelDisplayList channels_;
    std::vector<long> phase_ = std::vector<long>(3, 0);
};

}  // namespace testsupport
