// The FTP session stand-in: one control connection to one server, over libcurl.
//
// - `connect` opens the control connection and logs in now, and says at once whether that
//   worked. Passive mode, binary transfers (listings in ASCII). The user and password go to
//   libcurl's own options, never into a URL, so no error text can show them; without a user
//   the login is anonymous.
// - Data connections go only to the control connection's peer: the address in a PASV reply is
//   ignored, only its port is used.
// - Every call ends in one of the outcomes of FtpResult: done, refused by the server (code and
//   text), failed connection (text), or cancelled by the caller.
// - A lost control connection is never hidden: the call that meets it fails and `isOpen()`
//   turns false; nothing logs in again behind the caller's back, only `reconnect` does. When
//   libcurl drops a sound control connection itself (a cancelled transfer ends that way), the
//   next call logs in again with the same login before it goes on; after a transfer cut short,
//   the call logs in again before it returns, so that `isOpen()` says whether the server is
//   still there.
// - `get` and `put` say whether the server accepted the transfer (a preliminary 1xx reply to
//   its RETR or STOR): a STOR refused at once wrote nothing on the server.
// - Paths are absolute remote paths as bytes ("/evt/name"); they travel as they are. A path
//   with CR, LF, NUL or another control character is refused before anything is sent, and the
//   connection stays.
//
// Threads: one thread at a time uses a client (the interface thread between transfer runs, the
// worker during one); a mutex keeps a mistake from mixing two calls. `wake` may be called from
// any thread: a call in progress checks its stop condition at once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ftp/ftp_entry_list.h"
#include "platform/ftp/ftp_reply.h"
#include "platform/ftp/ftp_result.h"
#include "platform/ftp/listing_parser.h"

namespace ftp {

struct FtpLogin {
    std::string host;  // name or address; an IPv6 address with or without brackets
    int port = 21;
    std::optional<std::string> user;  // absent: anonymous login
    std::optional<std::string> password;
};

struct FtpTimeouts {
    // Connecting and logging in must be done within this.
    std::chrono::milliseconds connect{30000};
    // A call during which the server sends no reply line and no byte moves for this long fails,
    // and the connection counts as lost.
    std::chrono::milliseconds stall{60000};
};

class FtpClient {
  public:
    // Checked between blocks, and at once after `wake`: true stops the call (Cancelled).
    using StopCheck = std::function<bool()>;
    // Receives each block of a download as it arrives; false stops the call (Cancelled).
    using BlockSink = std::function<bool(std::string_view block)>;
    // Fills `buffer` with up to `capacity` bytes of an upload: the count, 0 at the end, or -1 to
    // stop the call (Cancelled).
    using BlockSource = std::function<std::ptrdiff_t(char* buffer, std::size_t capacity)>;

    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Closes any open connection, then connects and logs in. `stop` ends the attempt early
    // (Cancelled), checked as in the other calls.
    FtpResult connect(const FtpLogin& login, const FtpTimeouts& timeouts = {}, const StopCheck& stop = {});
    // After the control connection was lost (`isOpen()` false since a call met the loss): logs in
    // again with the login and time limits of the last `connect`, on a new control connection.
    // Done at once while the connection is open; Failed when `connect` never succeeded or
    // `disconnect` was called. A failed attempt may be repeated.
    FtpResult reconnect(const StopCheck& stop = {});
    // Sends QUIT (errors ignored) and closes the connection. Nothing happens when none is open.
    void disconnect();
    // A control connection is open and logged in (as far as the last call could tell).
    bool isOpen() const { return open_.load(); }

    // Lists a folder into `entries` (cleared first; "." and ".." left out). A last part with
    // '*', '?' or '[' is a name pattern matched here, see ftp_url.h.
    FtpResult list(std::string_view path, FtpEntryList& entries, const StopCheck& stop = {});
    // Downloads a file. Done only when the server's final reply is positive and the byte count
    // agrees with the size the server gave for the file (where it gave one).
    FtpResult get(std::string_view path, const BlockSink& sink, const StopCheck& stop = {});
    // Uploads `size` bytes into a file. Done only when all of them went and the server's final
    // reply is positive.
    FtpResult put(std::string_view path, std::uint64_t size, const BlockSource& source,
                  const StopCheck& stop = {});
    // Deletes a file (DELE).
    FtpResult remove(std::string_view path, const StopCheck& stop = {});

    // Any thread: a call in progress checks its stop condition now.
    void wake();

    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // The clock the time limits are kept on (tests move it); the steady clock by default. Set it
    // before `connect`. A call checks its limits every 10 milliseconds of real time (every 50
    // while a listing it asked for is under way).
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // The longest listing text `list` accepts (a server that never ends a listing fails the call).
    static constexpr std::size_t kMaxListingBytes = 64u << 20;

  private:
    enum class Op { Connect, List, Get, Put, Delete };
    enum class Abort { None, ByCaller, TooLong };

    struct Handles;
    friend struct Callbacks;

    FtpResult perform(Op op, const std::string& urlPath, const StopCheck& stop);
    FtpResult refuseLocally(std::string text) const;
    // After a short transfer that took the control connection with it: logs in again now, so
    // that `isOpen()` tells whether the server is still there.
    void probeAfterShortTransfer();
    bool setUrl(const std::string& urlPath);
    void closeHandles();

    std::mutex useMutex_;   // one call at a time
    std::mutex wakeMutex_;  // guards `handles_` against `wake` from another thread
    std::unique_ptr<Handles> handles_;
    std::atomic<bool> open_{false};
    FtpLogin login_;
    // The client dropped the control connection itself (or is logging in): the next call may
    // open a new one.
    bool reconnectAllowed_ = false;
    bool reconnectRefused_ = false;
    bool probeNeeded_ = false;
    FtpTimeouts timeouts_;
    Clock clock_ = [] { return std::chrono::steady_clock::now(); };
    std::chrono::steady_clock::time_point lastActivity_;

    // State of the call in progress.
    ReplyCollector replies_;
    // The last command sent was RETR or STOR, and the server has answered it with a 1xx reply.
    bool transferCommandSent_ = false;
    bool transferAccepted_ = false;
    // A listing is under way, and the server has answered its LIST with a 1xx reply.
    bool listingStarted_ = false;
    Abort abort_ = Abort::None;
    // The listing in progress: its entries are read from the text as it arrives.
    std::optional<ListingReader> listing_;
    std::uint64_t listingBytes_ = 0;
    const BlockSink* sink_ = nullptr;
    const BlockSource* source_ = nullptr;
    std::uint64_t moved_ = 0;
    char errorBuffer_[256] = {};
};

}  // namespace ftp
