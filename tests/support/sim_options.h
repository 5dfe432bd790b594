// The simulator and the site of the monitor's system tests: the monitor listens on `port`, the
// simulator connects from 127.0.0.1 and sends channels 1 to 3 at 100 samples per second as
// frames of 20 samples, in real time, retrying every 50 ms, quiet. Tests add what they need (a
// signal, the instrument's state).
#pragma once

#include <chrono>
#include <string>
#include <utility>

#include "support/site_records.h"
#include "tools/instrument-sim/instrument_simulator.h"

namespace testsupport {

inline sim::SimulatorOptions threeChannelSimulatorOptions(int port) {
    sim::SimulatorOptions o;
    o.mode = sim::SimMode::Server;
    o.host = "127.0.0.1";
    o.port = port;
    for (int c = 1; c <= 3; ++c) {
        sim::SimChannel channel;
        channel.number = c;
        channel.rate = 100;
        channel.packet = sim::ChannelPacket::Frame;
        channel.frameLength = 20;
        o.channels.push_back(channel);
    }
    o.realTime = true;
    o.retryInterval = std::chrono::milliseconds(50);
    o.verbose = false;
    return o;
}

// The same, with the instrument's own settings for one sensor (as many as the site has): for
// tests that set and query the instrument.
inline sim::SimulatorOptions settableSimulatorOptions(int port) {
    sim::SimulatorOptions o = threeChannelSimulatorOptions(port);
    o.instrument = sim::defaultInstrumentState(1);
    return o;
}

// The site the monitor listens as for those options: server mode on `port`, expecting
// 127.0.0.1, one sensor, channels 1 to 3 at 100 samples per second in blocks of 20.
inline monitor::SiteLinkRecord threeChannelServerSite(std::string name, int port) {
    return withFormats(serverSiteRecord(std::move(name), port, "127.0.0.1"),
                       {formatEntry(1, 100, 1, 20), formatEntry(2, 100, 1, 20), formatEntry(3, 100, 1, 20)});
}

}  // namespace testsupport
