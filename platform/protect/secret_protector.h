// Per-user protection of stored secrets (passwords in the site files of both programs).
//
// A secret is sealed with libsodium's crypto_secretbox (XSalsa20-Poly1305) under a random key
// kept in a file that only the user can read: $XDG_CONFIG_HOME/<folder>/protect.key, or
// ~/.config/<folder>/protect.key when XDG_CONFIG_HOME is unset, empty or not absolute. Like the
// platform service it replaces, it protects a copied site file, not against the same user.
//
// Stored text: kProtectedMark followed by the Base64 of nonce + sealed bytes. The mark tells a
// protected value from a plain password that an older file still holds (`isProtectedText`).
//
// The key file is made on the first `protect` (folders with mode 0700, the file with 0600,
// written in full under a temporary name and then linked into place, so two processes starting
// together agree on one key). A key file that is a symbolic link, not a regular file, not owned by
// the user, readable or writable by group or others, or not exactly one key long is refused,
// never repaired or replaced: replacing it would make every stored secret unreadable.
//
// Failures are values; nothing here writes a secret anywhere or puts one into an error detail.
// Thread-safe: the key is loaded once per object under a lock and wiped when the object goes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace protect {

enum class ProtectErrorCode {
    NoKeyLocation,      // neither XDG_CONFIG_HOME nor HOME names a folder for the key
    NoKey,              // unprotect: the key file does not exist (nothing was protected here)
    KeyFileIo,          // the key file or its folder cannot be created, read or written
    KeyFileInsecure,    // a link, not a regular file, not the user's, or open to group or others
    KeyFileBadSize,     // the key file does not hold exactly one key
    CryptoUnavailable,  // libsodium cannot be initialised
    NotProtectedText,   // unprotect: the text does not carry kProtectedMark
    BadEncoding,        // unprotect: the Base64 part is invalid or too short to hold a sealed value
    Rejected,           // unprotect: authentication failed (another key, or the text was altered)
};

struct ProtectError {
    ProtectError() = default;
    ProtectError(ProtectErrorCode c, std::string d, std::optional<unsigned> mode = std::nullopt)
        : code(c), detail(std::move(d)), keyFileMode(mode) {}

    ProtectErrorCode code = ProtectErrorCode::KeyFileIo;
    std::string detail;  // human-readable; never holds the secret
    // KeyFileInsecure because group or others may use the key file: its permission bits.
    std::optional<unsigned> keyFileMode;
};

struct ProtectResult {
    bool ok = false;
    std::string value;   // protect: the stored text; unprotect: the secret. Empty when !ok.
    ProtectError error;  // meaningful when !ok
};

class SecretProtector {
  public:
    static constexpr std::string_view kProtectedMark = "sbx1:";
    static constexpr std::string_view kKeyFileName = "protect.key";

    // The key file of the program whose configuration folder is `folder` ("PLENVAR" for the
    // monitor), from the environment as described above; nullopt when there is no location.
    static std::optional<std::filesystem::path> defaultKeyFile(std::string_view folder = "PLENVAR");

    // The protector of the monitor's folder, the location taken from the environment now.
    SecretProtector();
    // A protector with its key in `keyFile`; nullopt makes every call fail with NoKeyLocation.
    explicit SecretProtector(std::optional<std::filesystem::path> keyFile);
    ~SecretProtector();
    SecretProtector(const SecretProtector&) = delete;
    SecretProtector& operator=(const SecretProtector&) = delete;

    const std::optional<std::filesystem::path>& keyFile() const { return keyFile_; }

    // Seals `secret` (any bytes) and returns its stored text. Creates the key file when missing.
    ProtectResult protect(std::string_view secret);
    // The secret of a stored text made by `protect` with the same key.
    ProtectResult unprotect(std::string_view stored);

    // True when `stored` carries the mark of a protected value (it may still fail to unprotect).
    static bool isProtectedText(std::string_view stored);

  private:
    static constexpr std::size_t kKeyBytes = 32;

    // Loads the key into key_ (creating the file first when `create`); caller holds mutex_.
    std::optional<ProtectError> loadKey(bool create);

    std::optional<std::filesystem::path> keyFile_;
    std::mutex mutex_;
    bool haveKey_ = false;
    std::array<unsigned char, kKeyBytes> key_{};
};

}  // namespace protect
