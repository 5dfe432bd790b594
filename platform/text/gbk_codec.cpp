#include "platform/text/gbk_codec.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace text {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// One iconv descriptor for the length of a call. iconv_open can fail (the system's GBK module
// is missing, or no file can be opened to load it); the caller then falls back to an ASCII-only
// conversion, because the codec runs on the link thread too, where nothing may throw.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        static std::atomic<bool> reported{false};
        if (cd_ == kNoConverter && !reported.exchange(true)) {
            std::fprintf(stderr, "iconv cannot convert from %s to %s: non-ASCII text is replaced\n", from,
                         to);
        }
    }
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return cd_ != kNoConverter; }

    // Converts `in`; `onBad` is called with the unconvertible input and returns how many input
    // bytes to skip after appending its replacement to `out`.
    template <typename OnBad>
    std::string run(std::string_view in, OnBad onBad) {
        std::string out;
        out.reserve(in.size() * 2);
        char buffer[512];
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        while (srcLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            const std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (r != static_cast<std::size_t>(-1)) break;
            if (errno == E2BIG) continue;
            // EILSEQ (invalid or unmappable) or EINVAL (cut at the end): replace and go on.
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            std::size_t skip = onBad(std::string_view(src, srcLeft), out);
            if (skip == 0 || skip > srcLeft) skip = srcLeft;
            src += skip;
            srcLeft -= skip;
        }
        return out;
    }

  private:
    iconv_t cd_;
};

std::size_t utf8SequenceLength(std::string_view s) {
    const auto lead = static_cast<unsigned char>(s[0]);
    std::size_t n = 1;
    if (lead >= 0xF0 && lead < 0xF8)
        n = 4;
    else if (lead >= 0xE0)
        n = 3;
    else if (lead >= 0xC0)
        n = 2;
    // Only skip continuation bytes that are really there.
    std::size_t i = 1;
    while (i < n && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

// The bytes one replacement character stands for in GBK text: a double-byte character, or a
// single byte when the next byte cannot trail (it is then kept, an ASCII digit for instance).
std::size_t replacedGbkLength(std::string_view gbk) {
    return gbkCharLength(gbk) == 2 && static_cast<unsigned char>(gbk[1]) >= 0x40 ? 2 : 1;
}

// Without a converter: ASCII bytes are kept and every other character (its length measured by
// `charLength`) becomes `replacement`.
template <typename CharLength>
std::string asciiOnly(std::string_view in, std::string_view replacement, CharLength charLength) {
    std::string out;
    out.reserve(in.size());
    std::size_t pos = 0;
    while (pos < in.size()) {
        if (static_cast<unsigned char>(in[pos]) < 0x80) {
            out += in[pos++];
            continue;
        }
        out += replacement;
        pos += charLength(in.substr(pos));
    }
    return out;
}

}  // namespace

std::string gbkToUtf8(std::string_view gbk) {
    Converter c("UTF-8", "GBK");
    if (!c.ok()) return asciiOnly(gbk, "\xEF\xBF\xBD", replacedGbkLength);
    return c.run(gbk, [](std::string_view bad, std::string& out) {
        out += "\xEF\xBF\xBD";
        return replacedGbkLength(bad);
    });
}

std::string utf8ToGbk(std::string_view utf8) {
    Converter c("GBK", "UTF-8");
    if (!c.ok()) return asciiOnly(utf8, "?", utf8SequenceLength);
    return c.run(utf8, [](std::string_view bad, std::string& out) {
        out += '?';
        return utf8SequenceLength(bad);
    });
}

std::size_t gbkCharLength(std::string_view gbk) {
    const auto lead = static_cast<unsigned char>(gbk[0]);
    if (lead >= 0x81 && lead <= 0xFE && gbk.size() >= 2) return 2;
    return 1;
}

std::string_view truncateGbk(std::string_view gbk, std::size_t maxBytes) {
    std::size_t pos = 0;
    while (pos < gbk.size()) {
        const std::size_t n = gbkCharLength(gbk.substr(pos));
        if (pos + n > maxBytes) break;
        pos += n;
    }
    return gbk.substr(0, pos);
}

std::size_t gbkByteLength(std::string_view utf8) {
    return utf8ToGbk(utf8).size();
}

}  // namespace text
