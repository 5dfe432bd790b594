#include "platform/ftp/ftp_client.h"

#include <curl/curl.h>
#include <fnmatch.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <ctime>

#include "platform/ftp/ftp_url.h"
#include "platform/ftp/listing_parser.h"
#include "platform/ftp/remote_name.h"

namespace ftp {

struct FtpClient::Handles {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    CURLU* url = nullptr;
    curl_slist* quote = nullptr;

    ~Handles() {
        // The easy handle is never left in the multi handle between calls. Cleaning up the multi
        // handle closes the connections it keeps, with a QUIT on each.
        if (easy != nullptr) curl_easy_cleanup(easy);
        if (multi != nullptr) curl_multi_cleanup(multi);
        if (url != nullptr) curl_url_cleanup(url);
        if (quote != nullptr) curl_slist_free_all(quote);
    }
};

struct Callbacks {
    static size_t header(char* data, size_t size, size_t count, void* self) {
        auto& c = *static_cast<FtpClient*>(self);
        c.lastActivity_ = c.clock_();
        if (c.replies_.addLine(std::string_view(data, size * count))) {
            const int code = c.replies_.last().code;
            if (code >= 100 && code <= 199) {
                if (c.transferCommandSent_) c.transferAccepted_ = true;
                // Of the commands a listing sends, only LIST has a preliminary reply.
                if (c.listing_) c.listingStarted_ = true;
            }
        }
        return size * count;
    }

    // Sees each command as it goes out (libcurl passes them only to a debug function): whether
    // the last one started a transfer. Nothing of a command is kept (one of them is PASS).
    static int debug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
        if (type != CURLINFO_HEADER_OUT) return 0;
        auto& c = *static_cast<FtpClient*>(self);
        const std::string_view command(data, size);
        c.transferCommandSent_ = command.starts_with("STOR ") || command.starts_with("RETR ");
        return 0;
    }

    static size_t write(char* data, size_t size, size_t count, void* self) {
        auto& c = *static_cast<FtpClient*>(self);
        c.lastActivity_ = c.clock_();
        const std::string_view block(data, size * count);
        if (c.sink_ != nullptr) {
            c.moved_ += block.size();
            if (!(*c.sink_)(block)) {
                c.abort_ = FtpClient::Abort::ByCaller;
                return 0;
            }
            return block.size();
        }
        if (!c.listing_) return block.size();  // no listing asked for: nothing to keep
        c.listingBytes_ += block.size();
        if (c.listingBytes_ > FtpClient::kMaxListingBytes) {
            c.abort_ = FtpClient::Abort::TooLong;
            return 0;
        }
        c.listing_->add(block);
        return block.size();
    }

    static size_t read(char* buffer, size_t size, size_t count, void* self) {
        auto& c = *static_cast<FtpClient*>(self);
        c.lastActivity_ = c.clock_();
        const std::ptrdiff_t n = (*c.source_)(buffer, size * count);
        if (n < 0) {
            c.abort_ = FtpClient::Abort::ByCaller;
            return CURL_READFUNC_ABORT;
        }
        c.moved_ += static_cast<std::uint64_t>(n);
        return static_cast<size_t>(n);
    }

    // Every connection libcurl opens comes through here. A new control connection (to the login
    // port) while one is supposed to be open means the old one was lost: libcurl would log in
    // again unseen, so the call fails instead.
    static curl_socket_t openSocket(void* self, curlsocktype purpose, curl_sockaddr* address) {
        auto& c = *static_cast<FtpClient*>(self);
        if (purpose == CURLSOCKTYPE_IPCXN && !c.reconnectAllowed_ && portOf(address) == c.login_.port) {
            c.reconnectRefused_ = true;
            return CURL_SOCKET_BAD;
        }
        return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    }

    static int portOf(const curl_sockaddr* address) {
        if (address->family == AF_INET)
            return ntohs(reinterpret_cast<const sockaddr_in*>(&address->addr)->sin_port);
        if (address->family == AF_INET6)
            return ntohs(reinterpret_cast<const sockaddr_in6*>(&address->addr)->sin6_port);
        return -1;
    }
};

namespace {

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Error codes with which libcurl reports an error reply of the server to a command.
bool isServerRefusal(CURLcode rc) {
    switch (rc) {
        case CURLE_LOGIN_DENIED:
        case CURLE_REMOTE_ACCESS_DENIED:
        case CURLE_FTP_COULDNT_RETR_FILE:
        case CURLE_REMOTE_FILE_NOT_FOUND:
        case CURLE_UPLOAD_FAILED:
        case CURLE_QUOTE_ERROR:
        case CURLE_FTP_COULDNT_SET_TYPE:
            return true;
        default:
            return false;
    }
}

// The longest wait for socket activity before the loop looks again. libcurl 7.88 now and then
// misses that a passive data connection has been made and has no timer running for it; it
// would wait for the whole slice before it sends the next command. Short slices keep each
// transfer from losing a second that way; an idle wait costs a hundred wake-ups a second, each
// some tens of microseconds of processor time.
constexpr int kPollSliceMs = 10;
// The slice once the server has answered a LIST with its preliminary reply: the data connection
// is made, and a server reads the whole folder before it sends the listing (some hundreds of
// milliseconds for a large one), a wait the short slices would fill with wake-ups.
constexpr int kListingSliceMs = 50;

bool isErrorReply(int code) {
    // 421: the server is closing the control connection; that is a lost connection, not a refusal.
    return code >= 400 && code <= 599 && code != 421;
}

FtpResult failed(std::string text) {
    FtpResult r;
    r.outcome = FtpOutcome::Failed;
    r.text = limitChars(std::move(text), 1024);
    return r;
}

}  // namespace

FtpClient::FtpClient() {
    initCurlOnce();
}

FtpClient::~FtpClient() {
    closeHandles();
}

FtpResult FtpClient::refuseLocally(std::string text) const {
    FtpResult r;
    r.outcome = FtpOutcome::Refused;
    r.code = 0;
    r.text = std::move(text);
    return r;
}

void FtpClient::closeHandles() {
    std::unique_ptr<Handles> old;
    {
        std::lock_guard lock(wakeMutex_);
        old = std::move(handles_);
    }
    old.reset();
    open_ = false;
}

FtpResult FtpClient::connect(const FtpLogin& login, const FtpTimeouts& timeouts, const StopCheck& stop) {
    std::lock_guard use(useMutex_);
    closeHandles();
    // Only where to connect is kept here: libcurl holds the password it needs to log in again.
    login_ = FtpLogin{login.host, login.port, login.user, std::nullopt};
    // The time limits are kept by `perform` on the client's clock (libcurl's low-speed limit
    // would also hold every transfer up for a second).
    timeouts_ = timeouts;
    if (login.host.empty() || breaksCommandLine(login.host))
        return refuseLocally("The host name is empty or malformed.");
    if (login.port < 1 || login.port > 65535) return refuseLocally("The port is outside 1 to 65535.");
    if ((login.user && breaksCommandLine(*login.user)) ||
        (login.password && breaksCommandLine(*login.password)))
        return refuseLocally("The user name or the password holds a line break.");

    auto h = std::make_unique<Handles>();
    h->easy = curl_easy_init();
    h->multi = curl_multi_init();
    h->url = curl_url();
    if (h->easy == nullptr || h->multi == nullptr || h->url == nullptr) return failed("Out of memory.");

    std::string host = login.host;
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    const std::string port = std::to_string(login.port);
    if (curl_url_set(h->url, CURLUPART_SCHEME, "ftp", 0) != CURLUE_OK ||
        curl_url_set(h->url, CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK ||
        curl_url_set(h->url, CURLUPART_PORT, port.c_str(), 0) != CURLUE_OK)
        return refuseLocally("The host name is malformed.");

    CURL* e = h->easy;
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(e, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(e, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    curl_easy_setopt(e, CURLOPT_FTPPORT, nullptr);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 64L * 1024);
    curl_easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE, 64L * 1024);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Callbacks::header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Callbacks::write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_READFUNCTION, &Callbacks::read);
    curl_easy_setopt(e, CURLOPT_READDATA, this);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &Callbacks::openSocket);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, this);
    // Verbose only so that the commands sent reach `debug` (see perform); nothing is written
    // anywhere.
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &Callbacks::debug);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, this);
    if (login.user) curl_easy_setopt(e, CURLOPT_USERNAME, login.user->c_str());
    if (login.password) curl_easy_setopt(e, CURLOPT_PASSWORD, login.password->c_str());
    {
        std::lock_guard lock(wakeMutex_);
        handles_ = std::move(h);
    }

    reconnectAllowed_ = true;
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    FtpResult r = perform(Op::Connect, urlPath("/", true), stop);
    if (r.done()) {
        open_ = true;
        reconnectAllowed_ = false;
    } else {
        closeHandles();
    }
    return r;
}

FtpResult FtpClient::reconnect(const StopCheck& stop) {
    std::lock_guard use(useMutex_);
    if (handles_ == nullptr) return failed("Not connected.");
    if (open_) return {};
    probeNeeded_ = false;
    reconnectAllowed_ = true;
    CURL* e = handles_->easy;
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    FtpResult r = perform(Op::Connect, urlPath("/", true), stop);
    curl_easy_setopt(e, CURLOPT_NOBODY, 0L);
    if (r.done()) {
        open_ = true;
        reconnectAllowed_ = false;
    }
    return r;
}

void FtpClient::probeAfterShortTransfer() {
    if (!probeNeeded_) return;
    probeNeeded_ = false;
    CURL* e = handles_->easy;
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    const FtpResult r = perform(Op::Connect, urlPath("/", true), {});
    curl_easy_setopt(e, CURLOPT_NOBODY, 0L);
    if (r.done()) {
        reconnectAllowed_ = false;
    } else {
        open_ = false;
    }
}

void FtpClient::disconnect() {
    std::lock_guard use(useMutex_);
    closeHandles();
}

bool FtpClient::setUrl(const std::string& path) {
    if (curl_url_set(handles_->url, CURLUPART_PATH, path.c_str(), 0) != CURLUE_OK) return false;
    char* url = nullptr;
    if (curl_url_get(handles_->url, CURLUPART_URL, &url, 0) != CURLUE_OK) return false;
    curl_easy_setopt(handles_->easy, CURLOPT_URL, url);  // libcurl copies the text
    curl_free(url);
    return true;
}

FtpResult FtpClient::perform(Op op, const std::string& path, const StopCheck& stop) {
    if (!setUrl(path)) return refuseLocally("The path cannot be put into a request.");
    replies_.reset();
    abort_ = Abort::None;
    reconnectRefused_ = false;
    transferCommandSent_ = false;
    transferAccepted_ = false;
    listingStarted_ = false;
    moved_ = 0;
    errorBuffer_[0] = '\0';

    CURL* e = handles_->easy;
    CURLM* m = handles_->multi;
    // Only a download or an upload needs to know which command a 1xx reply answers; the debug
    // function is called for every piece that arrives, which a large listing pays for.
    curl_easy_setopt(e, CURLOPT_VERBOSE, op == Op::Get || op == Op::Put ? 1L : 0L);
    curl_multi_add_handle(m, e);
    const auto start = clock_();
    lastActivity_ = start;
    bool stopped = false;
    const char* timedOut = nullptr;
    CURLMcode multiError = CURLM_OK;
    int running = 1;
    while (true) {
        multiError = curl_multi_perform(m, &running);
        if (multiError != CURLM_OK || running == 0) break;
        if (stop && stop()) {
            stopped = true;
            break;
        }
        const auto now = clock_();
        if (op == Op::Connect && now - start >= timeouts_.connect) {
            timedOut = "The connection to the server timed out.";
            break;
        }
        if (now - lastActivity_ >= timeouts_.stall) {
            timedOut = "The server sent nothing for too long.";
            break;
        }
        curl_multi_poll(m, nullptr, 0, listingStarted_ ? kListingSliceMs : kPollSliceMs, nullptr);
        if (stop && stop()) {
            stopped = true;
            break;
        }
    }
    CURLcode rc = CURLE_OK;
    bool ended = false;  // libcurl reported the transfer's end
    if (!stopped && timedOut == nullptr) {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            rc = msg->data.result;
            ended = true;
        }
    }
    // Whether the control connection is still there; libcurl can say only while the transfer is
    // in its multi handle.
    curl_socket_t control = CURL_SOCKET_BAD;
    curl_easy_getinfo(e, CURLINFO_ACTIVESOCKET, &control);
    curl_multi_remove_handle(m, e);

    FtpResult r;
    const FtpReply& reply = replies_.last();
    if (stopped || (rc != CURLE_OK && abort_ == Abort::ByCaller)) {
        r.outcome = FtpOutcome::Cancelled;
    } else if (timedOut != nullptr) {
        r = failed(timedOut);
        control = CURL_SOCKET_BAD;  // removing the unfinished transfer closed the connection
    } else if (!ended) {
        r = failed(multiError != CURLM_OK ? curl_multi_strerror(multiError) : "The transfer did not end.");
        control = CURL_SOCKET_BAD;
    } else if (reconnectRefused_) {
        r = failed("The connection to the server was lost.");
    } else if (abort_ == Abort::TooLong) {
        r = failed("The listing is longer than this client accepts.");
    } else if (rc == CURLE_OK && op == Op::Delete && reply.code != 250 && reply.code != 200) {
        // DELE goes as a command whose error reply does not end the call (see `remove`).
        if (isErrorReply(reply.code)) {
            r.outcome = FtpOutcome::Refused;
            r.code = reply.code;
            r.text = reply.text;
        } else {
            r = failed(reply.code == 0 ? "The server did not answer." : reply.text);
        }
    } else if (rc == CURLE_OK) {
        r.outcome = FtpOutcome::Done;
    } else if (isServerRefusal(rc) && isErrorReply(reply.code)) {
        r.outcome = FtpOutcome::Refused;
        r.code = reply.code;
        r.text = reply.text;
    } else {
        r = failed(errorBuffer_[0] != '\0' ? errorBuffer_ : curl_easy_strerror(rc));
    }
    r.bytes = moved_;
    r.transferAccepted = transferAccepted_;

    if (op == Op::Connect) return r;
    if (control != CURL_SOCKET_BAD && r.outcome != FtpOutcome::Cancelled) {
        reconnectAllowed_ = false;
    } else if (r.outcome != FtpOutcome::Failed) {
        // libcurl closes a sound control connection itself after a cancel and after some error
        // replies: the next call logs in again.
        reconnectAllowed_ = true;
    } else if (rc == CURLE_PARTIAL_FILE) {
        // A short transfer: the data connection ended early, which a server that went away and
        // one that only cut the data connection both cause. The call logs in again before it
        // returns to tell the two apart (`probeAfterShortTransfer`).
        reconnectAllowed_ = true;
        probeNeeded_ = true;
    } else {
        // The control connection is gone. libcurl reports that as whatever it met first (a
        // refused reconnect, or a reply it could not read); the user is told the same thing.
        open_ = false;
        if (!reconnectRefused_)
            r.text = limitChars("The connection to the server was lost (" + r.text + ").", 1024);
    }
    return r;
}

FtpResult FtpClient::list(std::string_view path, FtpEntryList& entries, const StopCheck& stop) {
    std::lock_guard use(useMutex_);
    entries.clear();
    if (!open_ || handles_ == nullptr) return failed("Not connected.");
    if (breaksCommandLine(path)) return refuseLocally("The path holds a line break.");
    if (holdsControlCharacter(path)) return refuseLocally("The path holds a control character.");
    const ListTarget target = listTarget(path);
    listing_.emplace(entries, static_cast<std::int64_t>(std::time(nullptr)));
    listingBytes_ = 0;
    sink_ = nullptr;
    curl_easy_setopt(handles_->easy, CURLOPT_NOBODY, 0L);
    FtpResult r = perform(Op::List, urlPath(target.folder, true), stop);
    if (r.done()) {
        listing_->finish();
        if (!target.pattern.empty())
            entries.keepIf([&](const FtpEntryView& e) {
                return ::fnmatch(target.pattern.c_str(), std::string(e.rawName).c_str(), 0) == 0;
            });
    } else {
        entries.clear();  // nothing of a listing that did not complete
    }
    listing_.reset();
    probeAfterShortTransfer();
    return r;
}

FtpResult FtpClient::get(std::string_view path, const BlockSink& sink, const StopCheck& stop) {
    std::lock_guard use(useMutex_);
    if (!open_ || handles_ == nullptr) return failed("Not connected.");
    if (breaksCommandLine(path)) return refuseLocally("The path holds a line break.");
    if (holdsControlCharacter(path)) return refuseLocally("The path holds a control character.");
    sink_ = &sink;
    curl_easy_setopt(handles_->easy, CURLOPT_NOBODY, 0L);
    FtpResult r = perform(Op::Get, urlPath(path, false), stop);
    sink_ = nullptr;
    probeAfterShortTransfer();
    return r;
}

FtpResult FtpClient::put(std::string_view path, std::uint64_t size, const BlockSource& source,
                         const StopCheck& stop) {
    std::lock_guard use(useMutex_);
    if (!open_ || handles_ == nullptr) return failed("Not connected.");
    if (breaksCommandLine(path)) return refuseLocally("The path holds a line break.");
    if (holdsControlCharacter(path)) return refuseLocally("The path holds a control character.");
    source_ = &source;
    CURL* e = handles_->easy;
    curl_easy_setopt(e, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    FtpResult r = perform(Op::Put, urlPath(path, false), stop);
    curl_easy_setopt(e, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(-1));
    source_ = nullptr;
    probeAfterShortTransfer();
    return r;
}

FtpResult FtpClient::remove(std::string_view path, const StopCheck& stop) {
    std::lock_guard use(useMutex_);
    if (!open_ || handles_ == nullptr) return failed("Not connected.");
    if (breaksCommandLine(path)) return refuseLocally("The path holds a line break.");
    if (holdsControlCharacter(path)) return refuseLocally("The path holds a control character.");
    // A quote command with a leading "*" may fail without libcurl closing the connection; its
    // reply decides the outcome.
    const std::string command = "*DELE " + std::string(path);
    curl_slist* quote = curl_slist_append(nullptr, command.c_str());
    if (quote == nullptr) return failed("Out of memory.");
    handles_->quote = quote;
    CURL* e = handles_->easy;
    curl_easy_setopt(e, CURLOPT_QUOTE, quote);
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    FtpResult r = perform(Op::Delete, urlPath("/", true), stop);
    curl_easy_setopt(e, CURLOPT_QUOTE, nullptr);
    curl_easy_setopt(e, CURLOPT_NOBODY, 0L);
    curl_slist_free_all(handles_->quote);
    handles_->quote = nullptr;
    return r;
}

void FtpClient::wake() {
    std::lock_guard lock(wakeMutex_);
    if (handles_ != nullptr) curl_multi_wakeup(handles_->multi);
}

}  // namespace ftp
