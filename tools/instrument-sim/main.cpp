// instrument-sim: the instrument simulator as a program. Runs until SIGINT or SIGTERM (or until
// its connection budget is spent).
#include <signal.h>

#include <chrono>
#include <iostream>
#include <thread>

#include "tools/instrument-sim/instrument_simulator.h"
#include "tools/instrument-sim/sim_options.h"

int main(int argc, char** argv) {
    const sim::ParsedOptions parsed = sim::parseSimulatorOptions(argc, argv);
    if (parsed.help) {
        std::cout << sim::usageText();
        return 0;
    }
    if (!parsed.options) {
        std::cerr << "instrument-sim: " << parsed.error << "\n\n" << sim::usageText();
        return 2;
    }

    // The signals are taken by sigtimedwait below, not by a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    sim::InstrumentSimulator simulator(*parsed.options);
    if (!simulator.Start()) {
        std::cerr << "instrument-sim: " << simulator.error() << '\n';
        return 1;
    }
    const timespec tick{0, 200'000'000};
    while (simulator.running()) {
        if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) break;
    }
    simulator.Stop();
    return 0;
}
