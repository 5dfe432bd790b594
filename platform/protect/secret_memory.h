// Keeping passwords out of memory once they are used, and out of crash dumps while they are held.
//
// `wipe` overwrites a text's whole buffer with zeros in a way the compiler cannot drop
// (libsodium's sodium_memzero) and empties it: for the transient copies of a password (a line
// read from standard input, a login handed to the FTP client, the text piped to a child). The
// copies a program keeps to log in again (the site lists, the saved site) are not wiped.
// `keepOutOfCoreDumps` marks the process non-dumpable (prctl PR_SET_DUMPABLE 0): no core dump,
// and no other process of the same user may attach to it or read its memory through /proc.
//
// Plain functions; any thread (a text is wiped by the thread that owns it).
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace protect {

// Zeros every byte `secret` holds (its whole capacity) and empties it.
void wipe(std::string& secret);
// The same for a text that may be absent; it stays absent or becomes empty.
void wipe(std::optional<std::string>& secret);

// Wipes the texts it was given when it goes out of scope (the texts must outlive it).
class WipeOnExit {
  public:
    WipeOnExit(std::initializer_list<std::string*> secrets);
    ~WipeOnExit();
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

  private:
    std::vector<std::string*> secrets_;
};

// Marks the process non-dumpable; true when the system agreed. Call once at start-up, before
// any password is read.
bool keepOutOfCoreDumps();

}  // namespace protect
