// A program's string table: texts addressed by number, as the dialogs, message boxes and reply
// renderers use them. Texts are UTF-8; many are printf-style formats whose conversions are
// documented where they are used.
#pragma once

#include <span>
#include <string_view>

namespace text {

struct StringEntry {
    int id;
    std::string_view text;
};

// A read-only view over a table sorted by id. Lookups are binary searches.
class StringTable {
  public:
    constexpr explicit StringTable(std::span<const StringEntry> entries) : entries_(entries) {}

    // The text with this id, or an empty view when the table has none.
    std::string_view get(int id) const;
    bool contains(int id) const;
    // True when the entries are sorted by id without duplicates (checked by the tests).
    bool wellFormed() const;
    // Every entry, in id order.
    std::span<const StringEntry> entries() const { return entries_; }

  private:
    std::span<const StringEntry> entries_;
};

// The framework's own strings (the data-exchange messages 61712 to 61719 and similar) that both
// programs share.
const StringTable& frameworkStrings();

}  // namespace text
