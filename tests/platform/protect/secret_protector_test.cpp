/*
 * Seals secrets with a key kept in a file and opens them again, checking failures by error code
 * and by the value staying empty. Each fixture test starts from a key path whose file does not
 * exist yet, so the first successful protect() has to create it. Protector objects share nothing
 * but that file, which is why a second object on the same path stands for a later run or another
 * process. The last test needs no file: it only checks how the environment decides the default
 * path.
 */
#include "platform/protect/secret_protector.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/protect/base64.h"
#include "support/file_bytes.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using protect::ProtectErrorCode;
using protect::SecretProtector;
using namespace std::string_literals;

using testsupport::readFileBytes;
using testsupport::ScopedEnvVar;
using testsupport::TempFolder;

// Uses lstat, so a symbolic link reports its own mode and not its target's. The mask 07777 keeps
// the setuid, setgid and sticky bits too, so a comparison with 0600u also fails if one of those is
// set. When lstat fails, the test is marked failed and the zeroed struct gives mode 0.
unsigned modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

class SecretProtectorTest : public ::testing::Test {
  protected:
    TempFolder temp_;
    // Members are initialised in declaration order and this one reads temp_, so it must stay below
    // it.
    fs::path keyFile_ = temp_.path() / "config" / "PLENVAR" / "protect.key";
};

TEST_F(SecretProtectorTest, RoundTripsSecretsThroughANewProtectorOnTheSameKey) {
    // The `s` suffix on the last entry keeps all three bytes. As a plain literal it would end at
    // its leading NUL and only repeat the empty secret.
    const std::string secrets[] = {"", "pw", "\xB1\xB1\xBE\xA9&<>\"'", std::string(127, 'x'), "\0\x01\xFF"s};
    SecretProtector writer(keyFile_);
    for (const auto& secret : secrets) {
        const auto sealed = writer.protect(secret);
        ASSERT_TRUE(sealed.ok) << sealed.error.detail;
        EXPECT_TRUE(SecretProtector::isProtectedText(sealed.value));
        // The empty secret has to be left out: find("") returns 0, not npos, so the check would
        // fail on a correct result.
        if (secret.size() >= 2) {
            EXPECT_EQ(sealed.value.find(secret), std::string::npos);
        }

        SecretProtector reader(keyFile_);  // loads the key from the file
        const auto opened = reader.unprotect(sealed.value);
        ASSERT_TRUE(opened.ok) << opened.error.detail;
        EXPECT_EQ(opened.value, secret);
    }
    // A fresh nonce each time: the same secret never gives the same text twice.
    EXPECT_NE(writer.protect("same").value, writer.protect("same").value);
}

TEST_F(SecretProtectorTest, CreatesThePrivateKeyFileOnFirstProtectOnly) {
    SecretProtector p(keyFile_);
    // 40 bytes is the shortest body that passes the length check (39 gives BadEncoding in a later
    // test), so this call gets as far as looking for the key and fails there. It must run before
    // the first protect(), which creates the file.
    const auto before = p.unprotect(std::string(SecretProtector::kProtectedMark) +
                                    protect::base64Encode(std::string(40, 'a')));
    EXPECT_EQ(before.error.code, ProtectErrorCode::NoKey);
    EXPECT_FALSE(fs::exists(keyFile_));

    ASSERT_TRUE(p.protect("pw").ok);
    EXPECT_EQ(modeOf(keyFile_), 0600u);
    EXPECT_EQ(modeOf(keyFile_.parent_path()), 0700u);
    EXPECT_EQ(fs::file_size(keyFile_), 32u);
    // Only the key file is left in the folder (no temporary file).
    EXPECT_EQ(std::distance(fs::directory_iterator(keyFile_.parent_path()), fs::directory_iterator()), 1);

    const std::string key = readFileBytes(keyFile_);
    SecretProtector again(keyFile_);
    ASSERT_TRUE(again.protect("pw").ok);
    EXPECT_EQ(readFileBytes(keyFile_), key);  // an existing key is kept
}

TEST_F(SecretProtectorTest, AnotherUsersKeyDoesNotOpenTheText) {
    SecretProtector mine(keyFile_);
    SecretProtector other(temp_.path() / "other" / "protect.key");
    const auto sealed = mine.protect("secret");
    ASSERT_TRUE(sealed.ok);
    // Without this call `other` would have no key file, and unprotect() would end in NoKey before
    // the text was tried against any key.
    ASSERT_TRUE(other.protect("x").ok);  // gives `other` a key of its own
    const auto opened = other.unprotect(sealed.value);
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.error.code, ProtectErrorCode::Rejected);
    EXPECT_TRUE(opened.value.empty());
}

TEST_F(SecretProtectorTest, AlteredOrForeignTextIsRejected) {
    SecretProtector p(keyFile_);
    const auto sealed = p.protect("secret");
    ASSERT_TRUE(sealed.ok);
    const std::string mark(SecretProtector::kProtectedMark);
    // A protected text is the mark followed by Base64 of the raw body. Decoding the body lets the
    // cases change single bits and still hand over valid Base64, so the refusal comes from the key
    // check and not from the decoder.
    std::string body = *protect::base64Decode(sealed.value.substr(mark.size()));

    struct Case {
        std::string text;
        ProtectErrorCode code;
    };
    std::string flippedCipher = body;
    flippedCipher.back() = static_cast<char>(flippedCipher.back() ^ 1);
    std::string flippedNonce = body;
    flippedNonce.front() = static_cast<char>(flippedNonce.front() ^ 0x80);
    // The codes show the order of the checks. A missing mark gives NotProtectedText whatever
    // follows. Next come the Base64 form and the minimum length, both reported as BadEncoding: one
    // extra "A" breaks the multiple of 4, and 39 bytes encode correctly but are one too few. Only
    // a body that passes both can be Rejected.
    const Case cases[] = {
        {mark + protect::base64Encode(flippedCipher), ProtectErrorCode::Rejected},
        {mark + protect::base64Encode(flippedNonce), ProtectErrorCode::Rejected},
        {mark + protect::base64Encode(body.substr(0, body.size() - 1)), ProtectErrorCode::Rejected},
        {mark + protect::base64Encode(body.substr(0, 39)), ProtectErrorCode::BadEncoding},  // < nonce + tag
        {sealed.value + "A", ProtectErrorCode::BadEncoding},
        {mark + "not base64!", ProtectErrorCode::BadEncoding},
        {sealed.value.substr(mark.size()), ProtectErrorCode::NotProtectedText},
        {"plain password", ProtectErrorCode::NotProtectedText},
    };
    for (const auto& c : cases) {
        const auto r = p.unprotect(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.error.code, c.code) << c.text;
        EXPECT_TRUE(r.value.empty());
    }
}

TEST_F(SecretProtectorTest, RefusesAnUnsafeOrDamagedKeyFileAndLeavesItAlone) {
    ASSERT_TRUE(SecretProtector(keyFile_).protect("x").ok);
    const std::string key = readFileBytes(keyFile_);

    fs::permissions(keyFile_, fs::perms(0644));
    // Pass 0 opens a text and pass 1 seals one, so both ways of loading the key meet the 0644
    // file. Each pass builds a new protector, so no key loaded earlier can hide the refusal.
    for (int create = 0; create < 2; ++create) {
        SecretProtector p(keyFile_);
        // The mark is spelled out here, so a change to kProtectedMark shows up as NotProtectedText
        // instead of the expected code. The 48-byte body is above the minimum of 40, which leaves
        // the key file as the only reason to fail.
        const auto r =
            create ? p.protect("pw") : p.unprotect("sbx1:" + protect::base64Encode(std::string(48, 'a')));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error.code, ProtectErrorCode::KeyFileInsecure) << r.error.detail;
        EXPECT_TRUE(r.value.empty());
    }
    EXPECT_EQ(readFileBytes(keyFile_), key);
    EXPECT_EQ(modeOf(keyFile_), 0644u);

    // The mode is put right first so that the size is the only fault left: 32 bytes plus the
    // appended one make 33.
    fs::permissions(keyFile_, fs::perms(0600));
    { std::ofstream(keyFile_, std::ios::binary | std::ios::app) << 'x'; }
    auto r = SecretProtector(keyFile_).protect("pw");
    EXPECT_EQ(r.error.code, ProtectErrorCode::KeyFileBadSize);
    EXPECT_EQ(fs::file_size(keyFile_), 33u);

    // The link's target still has 33 bytes at this point. Getting KeyFileInsecure and not
    // KeyFileBadSize shows that the link itself is refused before the size counts.
    const fs::path link = temp_.path() / "link" / "protect.key";
    fs::create_directories(link.parent_path());
    fs::create_symlink(keyFile_, link);
    r = SecretProtector(link).protect("pw");
    EXPECT_EQ(r.error.code, ProtectErrorCode::KeyFileInsecure);

    r = SecretProtector(std::nullopt).protect("pw");
    EXPECT_EQ(r.error.code, ProtectErrorCode::NoKeyLocation);
}

// If each protector kept a key it had made itself, opening the other one's text would be Rejected.
// Each thread writes only its own result, and both are read after the joins, so no lock is needed.
TEST_F(SecretProtectorTest, TwoProtectorsCreatingTheKeyTogetherAgreeOnOne) {
    SecretProtector a(keyFile_);
    SecretProtector b(keyFile_);
    protect::ProtectResult ra, rb;
    std::thread ta([&] { ra = a.protect("from a"); });
    std::thread tb([&] { rb = b.protect("from b"); });
    ta.join();
    tb.join();
    ASSERT_TRUE(ra.ok && rb.ok);
    EXPECT_EQ(a.unprotect(rb.value).value, "from b");
    EXPECT_EQ(b.unprotect(ra.value).value, "from a");
}

TEST(SecretProtectorLocation, FollowsXdgConfigHomeThenHome) {
    {
        ScopedEnvVar xdg("XDG_CONFIG_HOME", "/x/config");
        ScopedEnvVar home("HOME", "/home/u");
        EXPECT_EQ(SecretProtector::defaultKeyFile(), fs::path("/x/config/PLENVAR/protect.key"));
        EXPECT_EQ(SecretProtector::defaultKeyFile("FTP"), fs::path("/x/config/FTP/protect.key"));
    }
    // The cast is needed because the loop deduces one element type from the list, and a bare
    // nullptr does not have the type const char*. All three values fall back to HOME; a relative
    // path counts as no setting.
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        ScopedEnvVar x("XDG_CONFIG_HOME", xdg);
        ScopedEnvVar home("HOME", "/home/u");
        EXPECT_EQ(SecretProtector::defaultKeyFile(), fs::path("/home/u/.config/PLENVAR/protect.key"));
    }
    ScopedEnvVar x("XDG_CONFIG_HOME", nullptr);
    ScopedEnvVar home("HOME", nullptr);
    EXPECT_FALSE(SecretProtector::defaultKeyFile().has_value());
}

}  // namespace
