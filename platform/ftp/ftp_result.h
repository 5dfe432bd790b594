// What one call of the FTP client came to.
#pragma once

#include <cstdint>
#include <string>

namespace ftp {

enum class FtpOutcome {
    Done,       // the call did what it was asked
    Refused,    // the server answered with an error reply; the control connection is still usable
    Failed,     // the connection failed (timeout, reset, lost, a cut or short transfer)
    Cancelled,  // the caller stopped it (its stop check or its block callback)
};

struct FtpResult {
    FtpOutcome outcome = FtpOutcome::Done;
    // Refused: the server's reply code, or 0 when this client refused the call before sending
    // anything (a path that would break the command line, a malformed host).
    int code = 0;
    // Refused: the reply's text; Failed: what failed. UTF-8, at most 1024 characters; never
    // holds the password.
    std::string text;
    // get and put: the bytes moved before the call ended.
    std::uint64_t bytes = 0;
    // get and put: the server accepted the RETR or STOR with a preliminary (1xx) reply, so the
    // transfer began; a put without it never wrote to the server's file.
    bool transferAccepted = false;

    bool done() const { return outcome == FtpOutcome::Done; }
    // The text for a box: a refusal with the server's code in front ("550 No such file").
    std::string message() const { return code > 0 ? std::to_string(code) + " " + text : text; }
};

// The longest prefix of the UTF-8 text with at most `maxChars` characters.
std::string limitChars(std::string text, std::size_t maxChars);

}  // namespace ftp
