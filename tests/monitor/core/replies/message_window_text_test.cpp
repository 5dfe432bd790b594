#include "monitor/core/replies/message_window_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MessageWindowText, BuffersFollowAppendClearAndRestore) {
    monitor::MessageWindowText t;
    t.appendText("a\r\n");
    t.appendText("b\r\n");
    EXPECT_EQ(t.currentText(), "a\r\nb\r\n");
    t.clearCurrentText();  // a query: the next reply stands alone
    t.appendText("c\r\n");
    EXPECT_EQ(t.currentText(), "c\r\n");
    EXPECT_EQ(t.allText(), "a\r\nb\r\nc\r\n");
    t.restoreAllText();  // command 32829
    EXPECT_EQ(t.currentText(), "a\r\nb\r\nc\r\n");
    t.clearAll();  // "清除"
    t.restoreAllText();
    EXPECT_EQ(t.currentText(), "");
}

TEST(MessageWindowText, LineEndsForTheEditAndBack) {
    EXPECT_EQ(monitor::textForEdit("a\r\nb\rc\nd"), "a\nb\nc\nd");
    EXPECT_EQ(monitor::editTextForSave("a\nb\n"), "a\r\nb\r\n");
    EXPECT_EQ(monitor::editTextForSave(monitor::textForEdit("台站\r\n纬度\r\n")), "台站\r\n纬度\r\n");
}

TEST(MessageWindowText, OnlyTheNewTailIsAppended) {
    EXPECT_EQ(monitor::appendedTail("ab", "abcd"), "cd");
    EXPECT_EQ(monitor::appendedTail("", "x"), "x");
    EXPECT_EQ(monitor::appendedTail("ab", "ab"), "");
    EXPECT_EQ(monitor::appendedTail("ab", "xb"), std::nullopt);  // cleared by a query, new reply
    EXPECT_EQ(monitor::appendedTail("abc", "ab"), std::nullopt);
    EXPECT_EQ(monitor::appendedTail("a\r", "a\r\nb"), std::nullopt);  // would split a line end
}

TEST(MessageWindowText, SavedBytesAreTheGbkTextAsItStands) {
    const std::string text = "\r\n台号: 1 台站名: 北京\r\n纬度: 39.9000度\r\n";
    const std::string bytes = monitor::messageTextBytes(text);
    // "台" is CC A8 in GBK; no byte-order mark, CR LF kept.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\r\n\xCC\xA8", 4));
    EXPECT_EQ(monitor::messageTextBytes(""), "");
}

}  // namespace
