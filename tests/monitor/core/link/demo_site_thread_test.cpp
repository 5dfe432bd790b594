// The demo pair that scripts/run starts: the default site list's demo site (read and written by
// the site list code) matches what `instrument-sim --demo` sends, and a server transport opened
// with that site decodes the demo stream without dropping or rewriting anything.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "formats/waveform_packet.h"
#include "monitor/core/link/server_transport.h"
#include "monitor/core/session/site_list_file.h"
#include "support/file_bytes.h"
#include "tests/tools/instrument-sim/sim_test_support.h"
#include "tools/instrument-sim/instrument_simulator.h"
#include "tools/instrument-sim/sim_options.h"

namespace simtest {
namespace {

using testsupport::readFileBytes;

// The demo site of the repository's default site list.
monitor::SiteLinkRecord demoSite(const TempFolder& folder, monitor::SiteList& list) {
    protect::SecretProtector protector(folder.path() / "key" / "protect.key");
    monitor::SiteListFile file(monitor::siteListPath(PROJECT_SOURCE_DIR), protector);
    EXPECT_EQ(file.LoadSiteList(list), 1) << file.lastError().detail;
    for (const auto& site : list) {
        if (site->record.protocol == monitor::SiteProtocol::Server &&
            site->record.cmd_port == sim::kDemoPort) {
            return site->record;
        }
    }
    ADD_FAILURE() << "no server-mode site on port " << sim::kDemoPort;
    return {};
}

TEST(DemoSite, TheDefaultSiteListHoldsTheDemoInstrumentAsItsCodeWritesIt) {
    TempFolder folder;
    monitor::SiteList list;
    const monitor::SiteLinkRecord site = demoSite(folder, list);
    const sim::SimulatorOptions demo = sim::demoOptions();
    EXPECT_EQ(site.ip_addr, demo.host);  // only the demo instrument's address is accepted
    // As many sensors as the site has: connecting shows no box about a changed count (452).
    EXPECT_EQ(demo.instrument.station.sensorCount, site.sens_sum);
    for (const sim::SimChannel& channel : demo.channels) {
        SCOPED_TRACE(channel.number);
        const monitor::ChannelFormat& entry = site.formats[static_cast<std::size_t>(channel.number - 1)];
        EXPECT_TRUE(entry.inUse());
        EXPECT_EQ(entry.samp, channel.rate);
        EXPECT_EQ(entry.phase, channel.phase);
    }

    // Written back by the site list code, the file comes out byte for byte the same.
    protect::SecretProtector protector(folder.path() / "key" / "protect.key");
    monitor::SiteListFile copy(folder.path() / "qksitelst.xml", protector);
    ASSERT_EQ(copy.WriteSiteList(list), 1) << copy.lastError().detail;
    EXPECT_EQ(readFileBytes(folder.path() / "qksitelst.xml"),
              readFileBytes(monitor::siteListPath(PROJECT_SOURCE_DIR)));
}

TEST(DemoSite, AServerTransportWithTheDemoSiteDecodesTheDemoStream) {
    TempFolder folder;
    monitor::SiteList list;
    monitor::SiteLinkRecord site = demoSite(folder, list);
    site.cmd_port = 0;  // a free port here; the demo itself uses the site's port

    net::Canceller canceller;
    std::atomic<int> changes{0};
    monitor::LinkTransportOptions options;
    options.canceller = &canceller;
    options.timeouts = testTimeouts();
    options.onFormatChange = [&](const monitor::ChannelFormatChange&) { changes.fetch_add(1); };
    monitor::CServerTransport transport(options);
    std::thread opener([&] { transport.Open(site, folder.path()); });
    ASSERT_TRUE(waitFor([&] { return transport.ListeningPort() != 0; }));

    sim::SimulatorOptions demo = sim::demoOptions();
    demo.port = transport.ListeningPort();
    demo.realTime = false;
    demo.seconds = 2;
    std::ostringstream simLog;
    sim::InstrumentSimulator simulator(demo, &simLog);
    ASSERT_TRUE(simulator.Start());
    opener.join();

    std::map<int, int> samples;
    std::set<std::uint16_t> codes;
    monitor::LinkReceiveArea area;
    for (int reads = 0; reads < 200 && (samples[1] < 200 || samples[2] < 200 || samples[3] < 200); ++reads) {
        const int r = transport.ReadPacket(area);
        ASSERT_NE(r, -1);
        ASSERT_EQ(r, 1) << "a demo packet was dropped";
        ASSERT_NE(area.block(), nullptr);
        codes.insert(area.block()->code);
        const auto& info = area.block()->info;
        for (int c = 0; c < info.channelCount; ++c)
            samples[info.channelNumbers[static_cast<std::size_t>(c)]] += info.blockLength;
    }
    EXPECT_EQ(samples[1], 200);
    EXPECT_EQ(samples[2], 200);
    EXPECT_EQ(samples[3], 200);
    EXPECT_TRUE(codes.count(formats::kFramePacket) == 1 && codes.count(formats::kSecondPacket) == 1);
    EXPECT_EQ(changes.load(), 0);
    canceller.cancel();
    simulator.Stop();
    transport.Close();
}

}  // namespace
}  // namespace simtest
