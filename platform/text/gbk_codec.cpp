#include "platform/text/gbk_codec.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace text {
namespace {

// One iconv descriptor for the length of a call.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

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
    if (lead >= 0xF0 && lead < 0xF8) n = 4;
    else if (lead >= 0xE0) n = 3;
    else if (lead >= 0xC0) n = 2;
    // Only skip continuation bytes that are really there.
    std::size_t i = 1;
    while (i < n && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

}  // namespace

std::string gbkToUtf8(std::string_view gbk) {
    Converter c("UTF-8", "GBK");
    return c.run(gbk, [](std::string_view bad, std::string& out) {
        out += "\xEF\xBF\xBD";
        return gbkCharLength(bad) == 2 && bad.size() >= 2 &&
                       static_cast<unsigned char>(bad[1]) >= 0x40
                   ? std::size_t{2}
                   : std::size_t{1};
    });
}

std::string utf8ToGbk(std::string_view utf8) {
    Converter c("GBK", "UTF-8");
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

std::size_t gbkByteLength(std::string_view utf8) { return utf8ToGbk(utf8).size(); }

}  // namespace text
