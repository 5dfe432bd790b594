// The received text of one connection, cut into lines: a line is everything before the next
// terminator; the terminator is removed and whatever came behind it stays for the next line.
// CTcpLink::RecvUntil fills it from a socket; it is kept in a class of its own so that the text
// a reply line brought along is never lost between two calls.
//
// One buffer per connection; clear() it whenever that connection is replaced. Not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace net {

class LineBuffer {
  public:
    // The text of one reply of the instrument's login fits many times over.
    static constexpr std::size_t kDefaultCapacity = 1000;

    explicit LineBuffer(std::size_t capacity = kDefaultCapacity);

    // Takes the first whole line out of the buffer, without its terminator; nullopt when no
    // terminator has arrived yet (an empty terminator never matches).
    std::optional<std::string> takeLine(std::string_view terminator);

    // Room for received bytes: empty when the buffer is full (a line longer than the capacity
    // can never complete). Call commit(n) after writing n bytes into it.
    std::span<std::uint8_t> writableSpace();
    void commit(std::size_t count);
    // Copies bytes in; returns how many fitted.
    std::size_t append(std::string_view data);

    // The buffered text that has not been handed out yet.
    std::string_view held() const { return {reinterpret_cast<const char*>(bytes_.data()), used_}; }
    bool full() const { return used_ == bytes_.size(); }
    std::size_t buffered() const { return used_; }
    void clear() { used_ = 0; }

  private:
    std::vector<std::uint8_t> bytes_;
    std::size_t used_ = 0;
};

}  // namespace net
