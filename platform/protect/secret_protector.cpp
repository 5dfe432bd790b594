/*
 * Seals secrets into marked text and opens them again with a key read from a file. Both directions
 * take the mutex and go through loadKey, which reads the file until it has succeeded once and then
 * returns at once; only protect lets it create a missing file. protect joins a random nonce and
 * the sealed bytes, encodes them and puts the mark in front; unprotect undoes this in reverse and
 * checks the text before it asks for the key. Failures travel as ProtectError values, which the
 * two calls wrap in a result with ok left false.
 */
#include "platform/protect/secret_protector.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file/descriptor_io.h"
#include "platform/file/regular_file.h"
#include "platform/protect/base64.h"

namespace protect {

namespace {

namespace fs = std::filesystem;

// kKeyBytes is a plain 32 in the header and the key goes to libsodium as a bare pointer, so a
// different library size must stop the build.
static_assert(crypto_secretbox_KEYBYTES == 32);

ProtectResult failure(ProtectError error) {
    ProtectResult r;
    r.error = std::move(error);
    return r;
}

ProtectResult failure(ProtectErrorCode code, std::string detail) {
    return failure(ProtectError{code, std::move(detail)});
}

std::string errnoText(int err) {
    return std::strerror(err);
}

// Closes a descriptor when it goes out of scope.
class FdGuard {
  public:
    explicit FdGuard(int fd) : fd_(fd) {}
    ~FdGuard() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice, perhaps after its number was given to another
    // open file.
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    int get() const { return fd_; }
    // Gives up ownership: the destructor then sees -1 and closes nothing, so the caller must close
    // the descriptor.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

// Makes `dir` and its missing parents with mode 0700, as the base-directory convention asks.
std::optional<ProtectError> makePrivateFolders(const fs::path& dir) {
    fs::path partial;
    // For /home/u/.config the loop tries /, /home, /home/u and then the whole path. EEXIST is the
    // normal answer for folders already there, and their modes are left as they are.
    for (const auto& part : dir) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            return ProtectError{ProtectErrorCode::KeyFileIo,
                                "cannot create the folder " + partial.string() + ": " + errnoText(errno)};
        }
    }
    // mkdir also answers EEXIST when the name belongs to a file, so the end result is checked.
    // stat follows links, so a link to a folder passes.
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return ProtectError{ProtectErrorCode::KeyFileIo, dir.string() + " is not a folder"};
    }
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> SecretProtector::defaultKeyFile(std::string_view folder) {
    fs::path base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative value would make the key's place depend on the working directory.
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') return std::nullopt;
        base = fs::path(home) / ".config";
    }
    // The folder name must be relative: joining an absolute path would drop base.
    return base / fs::path(folder) / fs::path(kKeyFileName);
}

SecretProtector::SecretProtector() : SecretProtector(defaultKeyFile()) {}

SecretProtector::SecretProtector(std::optional<fs::path> keyFile) : keyFile_(std::move(keyFile)) {}

SecretProtector::~SecretProtector() {
    // A plain fill of an object about to die could be optimised away; sodium_memzero is not.
    sodium_memzero(key_.data(), key_.size());
}

bool SecretProtector::isProtectedText(std::string_view stored) {
    return stored.starts_with(kProtectedMark);
}

std::optional<ProtectError> SecretProtector::loadKey(bool create) {
    // Only success is remembered. After a failure the next call starts afresh, so a corrected key
    // file works without a new object; once the key is loaded, later changes to the file go
    // unnoticed.
    if (haveKey_) return std::nullopt;
    // sodium_init returns 1 when it has already run, so a second protector passes here too.
    if (sodium_init() < 0)
        return ProtectError{ProtectErrorCode::CryptoUnavailable, "libsodium cannot be initialised"};
    if (!keyFile_) {
        return ProtectError{ProtectErrorCode::NoKeyLocation,
                            "no folder for the key file: neither XDG_CONFIG_HOME nor HOME is set"};
    }
    const fs::path& path = *keyFile_;
    const std::string shown = path.string();

    // The first pass reads the key or creates it, the second reads what is then in place. The
    // limit keeps a file that vanishes again from causing an endless loop.
    for (int attempt = 0; attempt < 2; ++attempt) {
        file::RegularFile keyFile = file::RegularFile::open(path, file::LinkRule::Refuse);
        if (keyFile.ok()) {
            const struct stat& st = keyFile.status();
            if (st.st_uid != ::geteuid()) {
                return ProtectError{ProtectErrorCode::KeyFileInsecure,
                                    shown + " is not a regular file owned by the current user"};
            }
            // Tests the group and other bits: 0640 & 077 leaves 040 and is refused, while 0600 and
            // 0400 pass.
            if ((st.st_mode & 077) != 0) {
                char mode[8];
                std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
                return ProtectError{ProtectErrorCode::KeyFileInsecure,
                                    shown + " has mode " + mode +
                                        "; a key file must be readable by its owner only (mode 0600)",
                                    static_cast<unsigned>(st.st_mode & 07777)};
            }
            // Must come before the read, which takes exactly kKeyBytes and would accept a longer
            // file by its first 32 bytes.
            if (st.st_size != static_cast<off_t>(kKeyBytes)) {
                return ProtectError{ProtectErrorCode::KeyFileBadSize,
                                    shown + " does not hold a key (" + std::to_string(st.st_size) +
                                        " bytes, expected " + std::to_string(kKeyBytes) + ")"};
            }
            std::size_t got = 0;
            // read may deliver fewer bytes than asked, so each round continues at got. A result of
            // 0 means the file ended early despite its checked size, and counts as a failure.
            while (got < kKeyBytes) {
                const ssize_t n = ::read(keyFile.fd(), key_.data() + got, kKeyBytes - got);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    sodium_memzero(key_.data(), key_.size());
                    return ProtectError{ProtectErrorCode::KeyFileIo, "cannot read " + shown};
                }
                got += static_cast<std::size_t>(n);
            }
            // Set only when all the bytes are in, since later calls rely on this flag alone.
            haveKey_ = true;
            return std::nullopt;
        }
        switch (keyFile.fault()) {
            case file::ReadFault::Link:
                return ProtectError{ProtectErrorCode::KeyFileInsecure, shown + " is a symbolic link"};
            case file::ReadFault::NotRegular:
                return ProtectError{ProtectErrorCode::KeyFileInsecure,
                                    shown + " is not a regular file owned by the current user"};
            // The one fault that goes on to creation; the others return, so an existing file is
            // not replaced.
            case file::ReadFault::Missing:
                break;
            default:
                return ProtectError{ProtectErrorCode::KeyFileIo,
                                    "cannot open " + shown + ": " + errnoText(keyFile.error())};
        }
        // unprotect stops here: a new random key could not open a value sealed earlier.
        if (!create) {
            return ProtectError{ProtectErrorCode::NoKey, "the key file " + shown + " does not exist"};
        }
        if (attempt > 0) break;

        // Write a new key in full under a temporary name, then link it into place: the link
        // fails when another process made the key first, and then that key is read instead.
        const fs::path dir = path.parent_path();
        if (auto e = makePrivateFolders(dir)) return e;
        // The temporary file lies in the key's own folder because a hard link cannot cross file
        // systems.
        std::string tmpl = (dir / ".protect.key.XXXXXX").string();
        // mkostemp overwrites the X's in place and needs a writable, zero-terminated buffer.
        std::vector<char> tmpName(tmpl.begin(), tmpl.end());
        tmpName.push_back('\0');
        FdGuard tmp(::mkostemp(tmpName.data(), O_CLOEXEC));  // mode 0600
        if (tmp.get() < 0) {
            return ProtectError{ProtectErrorCode::KeyFileIo,
                                "cannot create a key file in " + dir.string() + ": " + errnoText(errno)};
        }
        std::array<unsigned char, kKeyBytes> fresh{};
        crypto_secretbox_keygen(fresh.data());
        // fchmod sets the exact mode whatever the umask took away. fsync comes before the link, so
        // that after a crash the final name does not stand for unwritten contents.
        const bool written = ::fchmod(tmp.get(), 0600) == 0 &&
                             file::writeAll(tmp.get(), fresh.data(), fresh.size()) && ::fsync(tmp.get()) == 0;
        // Saved at once, as the close and unlink that follow may change errno.
        const int writeErr = errno;
        sodium_memzero(fresh.data(), fresh.size());
        ::close(tmp.release());
        if (!written) {
            ::unlink(tmpName.data());
            return ProtectError{ProtectErrorCode::KeyFileIo,
                                "cannot write " + shown + ": " + errnoText(writeErr)};
        }
        const int linked = ::link(tmpName.data(), path.c_str());
        const int linkErr = errno;
        ::unlink(tmpName.data());
        if (linked != 0 && linkErr != EEXIST) {
            return ProtectError{ProtectErrorCode::KeyFileIo,
                                "cannot create " + shown + ": " + errnoText(linkErr)};
        }
        file::syncFolder(dir);
        // Loop once more to read the key that is now in place (ours or the other process's).
    }
    return ProtectError{ProtectErrorCode::KeyFileIo, "cannot create " + shown};
}

ProtectResult SecretProtector::protect(std::string_view secret) {
    std::lock_guard lock(mutex_);
    if (auto e = loadKey(true)) return failure(std::move(*e));

    // Layout: 24 bytes of nonce, 16 of authentication tag, then as many bytes as the secret has. A
    // 10-byte secret gives 50 bytes, 68 Base64 characters and, with the mark, 73.
    std::string sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + secret.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    // A nonce must not repeat under one key; 24 random bytes make that practically impossible
    // without a stored counter. Sealing the same secret twice therefore gives different texts, so
    // stored texts cannot be compared for equality.
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), out,
                          key_.data());
    ProtectResult r;
    r.ok = true;
    r.value = std::string(kProtectedMark) + base64Encode(sealed);
    return r;
}

ProtectResult SecretProtector::unprotect(std::string_view stored) {
    if (!isProtectedText(stored)) {
        return failure(ProtectErrorCode::NotProtectedText, "the text is not a protected value");
    }
    const auto sealed = base64Decode(stored.substr(kProtectedMark.size()));
    // An empty secret seals to exactly 40 bytes. Anything shorter would make the subtraction for
    // plainSize wrap round.
    if (!sealed || sealed->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        return failure(ProtectErrorCode::BadEncoding,
                       "the protected value is damaged (bad Base64 or too short)");
    }
    std::lock_guard lock(mutex_);
    if (auto e = loadKey(false)) return failure(std::move(*e));

    const auto* in = reinterpret_cast<const unsigned char*>(sealed->data());
    const std::size_t plainSize = sealed->size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES;
    std::string plain(plainSize, '\0');
    // A non-zero result means the tag did not match. A wrong key and an altered text look the same
    // here, hence one error code for both.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   in + crypto_secretbox_NONCEBYTES,
                                   sealed->size() - crypto_secretbox_NONCEBYTES, in, key_.data()) != 0) {
        return failure(ProtectErrorCode::Rejected,
                       "the protected value does not open with this user's key (other key, or altered text)");
    }
    ProtectResult r;
    r.ok = true;
    r.value = std::move(plain);
    return r;
}

}  // namespace protect
