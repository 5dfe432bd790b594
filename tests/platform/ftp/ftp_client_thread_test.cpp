// Stopping an FTP call from another thread (the cancel button while the worker transfers).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/ftp/ftp_client.h"
#include "support/file_bytes.h"
#include "support/ftp_test_server.h"
#include "support/temp_folder.h"
#include "support/wait_for.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

TEST(FtpClientThreads, WakeEndsAStalledTransferAtOnce) {
    testsupport::TempFolder temp;
    fs::create_directory(temp.path() / "root");
    testsupport::writeFileBytes(temp.path() / "root" / "slow.bin", std::string(1 << 20, 'x'));
    // A server that sends about 2 KB a second: after its first burst the transfer waits.
    testsupport::FtpTestServer server(temp.path() / "root", {"--rate", "2048"});
    ftp::FtpClient client;
    ASSERT_TRUE(client.connect({"127.0.0.1", server.port(), testsupport::kFtpUser, testsupport::kFtpPassword})
                    .done());

    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> received{0};
    std::atomic<Clock::rep> wokenAt{0};
    std::thread canceller([&] {
        ASSERT_TRUE(testsupport::waitFor([&] { return received.load() > 0; }));
        // Let the transfer settle into its wait, then stop it as the interface thread would.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
        wokenAt = Clock::now().time_since_epoch().count();
        client.wake();
    });
    const ftp::FtpResult r = client.get(
        "/slow.bin",
        [&](std::string_view block) {
            received += block.size();
            return true;
        },
        [&] { return stop.load(); });
    const auto returnedAt = Clock::now();
    canceller.join();

    EXPECT_EQ(r.outcome, ftp::FtpOutcome::Cancelled);
    EXPECT_LT(received.load(), std::uint64_t{1} << 20);
    const auto latency = returnedAt - Clock::time_point(Clock::duration(wokenAt.load()));
    EXPECT_LT(latency, std::chrono::milliseconds(300));

    // The connection is usable again.
    ftp::FtpEntryList entries;
    EXPECT_TRUE(client.list("/", entries).done());
}

}  // namespace
