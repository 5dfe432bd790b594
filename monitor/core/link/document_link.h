// What the session document needs from its link object: one link thread at a time, commands out,
// the connection state, and the channel formats the instrument switched to.
//
// `CInstrumentLink` is the link the monitor uses; tests of the document use a scripted one.
//
// Threads: every operation is called on the GUI thread. The link runs its own thread between
// StartThread and StopThread and writes the rings of the groups in the list it was attached to.
// While the thread runs the list object stays put, and the document frees or rebuilds the groups
// in it only through `ChangeGroups`, which runs the change while the thread stores nothing; the
// thread looks its groups up in the list again for every block and frame after that.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "monitor/core/config/site_link_record.h"
#include "monitor/core/link/channel_group.h"

namespace monitor {

using ChannelFormats = std::array<ChannelFormat, kChannelFormatCount>;

class DocumentLink {
  public:
    virtual ~DocumentLink() = default;

    // Remembers a copy of `site` and the group list to write into (owned by the caller, which
    // keeps it alive until the thread has stopped). Only while no thread runs.
    virtual void Attach(const SiteLinkRecord& site, ChannelGroupList* groups) = 0;
    // Starts the link thread for the attached site: it connects (or listens) and reads until
    // stopped. False when no site is attached, a thread already runs or none can be started.
    virtual bool StartThread() = 0;
    // Asks the thread to end, wakes every wait it is in, closes the sockets and returns once the
    // thread has ended (promptly, in every phase). False when no thread ran.
    virtual bool StopThread() = 0;
    virtual bool ThreadRunning() const = 0;

    // Sends one whole frame: 1 sent, 0 not (no connection, or the send failed).
    virtual int SendFrame(std::span<const std::uint8_t> frame) = 0;
    // 0 not connected, 1 connected (client: logged in; server: instrument connected),
    // 2 server listening without a connection.
    virtual int GetState() const = 0;
    // True while the instrument refuses the login (client mode: its answer to the user or the
    // password was a 4xx/5xx reply); the link thread keeps retrying at its pace.
    virtual bool LoginRefused() const = 0;
    // How many connections the link has established since it was made (client: logins; server:
    // instruments accepted), counting reconnects; the document sees a new connection by it.
    virtual std::uint64_t ConnectionCount() const = 0;
    // Why the last attempt to connect or to listen failed (the resolver's answer, the system's
    // text), until an attempt succeeds; empty when none failed.
    virtual std::string ConnectProblem() const = 0;
    // How many data blocks and other frames the link has received since it was made (also those
    // it had to drop); the document sees a silent instrument by it.
    virtual std::uint64_t ReceivedCount() const = 0;

    // The channel formats the connection switched to since the last call (a server-mode
    // instrument that sends another rate than the site's), or nullopt.
    virtual std::optional<ChannelFormats> TakeFormatChange() = 0;
    // Runs `change` (which may free or rebuild the groups of the attached list, never the list
    // object itself) while the link thread stores no block or frame; with no thread running it
    // simply runs it.
    virtual void ChangeGroups(const std::function<void()>& change) = 0;
};

}  // namespace monitor
