// Collects the server's reply lines into replies (RFC 959): a one-line reply "ddd text", or a
// multi-line reply from "ddd-text" to the next line that starts with the same "ddd ". Keeps the
// last complete reply, its text cut to 1024 characters; a multi-line reply that goes on and on
// holds no more than that while it comes. Not thread-safe; the client feeds it from its own thread.
#pragma once

#include <string>
#include <string_view>

namespace ftp {

struct FtpReply {
    int code = 0;      // 0: no reply yet
    std::string text;  // the reply's lines joined with "\n", codes and line ends removed, UTF-8
};

class ReplyCollector {
  public:
    // One line as received, with or without its line end. True when the line completed a reply
    // (`last()` is then that reply).
    bool addLine(std::string_view line);
    // The last complete reply (code 0 when none came since `reset`).
    const FtpReply& last() const { return last_; }
    void reset();

  private:
    FtpReply last_;
    int openCode_ = 0;  // code of a multi-line reply in progress
    std::string openText_;
};

}  // namespace ftp
