/*
 * Looks up texts by id with binary searches over a sorted view, and supplies one shared table
 * built on a constant array. The searches rely on ascending ids, which wellFormed can verify but
 * the lookups do not check.
 */
#include "platform/text/string_table.h"

#include <algorithm>

namespace text {

std::string_view StringTable::get(int id) const {
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                                     [](const StringEntry& e, int key) { return e.id < key; });
    // lower_bound stops at the first id not below the key: 61715 lands on 61716, so the id must be
    // compared.
    if (it == entries_.end() || it->id != id) return {};
    return it->text;
}

bool StringTable::contains(int id) const {
    return std::binary_search(entries_.begin(), entries_.end(), StringEntry{id, {}},
                              [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; });
}

bool StringTable::wellFormed() const {
    // Using >= makes equal neighbours count as a violation too.
    return std::adjacent_find(entries_.begin(), entries_.end(),
                              [](const StringEntry& a, const StringEntry& b) { return a.id >= b.id; }) ==
           entries_.end();
}

namespace {

// Keep new entries in ascending id order, or get and contains can miss them.
constexpr StringEntry kFrameworkStrings[] = {
    {61712, "请键入一个整数。"},
    {61713, "请键入一个数。"},
    {61714, "“请填入一个在%1和%2之间的整数。”"},
    {61716, "“请填入不多于%1个的字符。”"},
    {61719, "“请填入一个正整数。”"},
};

}  // namespace

const StringTable& frameworkStrings() {
    static const StringTable table(kFrameworkStrings);
    return table;
}

}  // namespace text
