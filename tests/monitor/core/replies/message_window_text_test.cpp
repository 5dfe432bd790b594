#include "monitor/core/replies/message_window_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
    EXPECT_EQ(monitor::editTailFrom("abcd", 2), "cd");
    EXPECT_EQ(monitor::editTailFrom("x", 0), "x");
    EXPECT_EQ(monitor::editTailFrom("ab", 2), "");
    EXPECT_EQ(monitor::editTailFrom("a\r\nb", 2), "b");  // the edit broke the line at the "\r"
    EXPECT_EQ(monitor::editTailFrom("a\r\n\r\nb", 2), "\nb");
    EXPECT_EQ(monitor::editTailFrom("a\r\nb\r\n", 3), "b\n");

    // A window refills when the current text changed other than at its end.
    monitor::MessageWindowText t;
    const std::uint64_t start = t.revision();
    t.appendText("a\r\n");
    EXPECT_EQ(t.revision(), start);
    t.clearCurrentText();  // cleared by a query, new reply
    const std::uint64_t cleared = t.revision();
    EXPECT_NE(cleared, start);
    t.restoreAllText();
    EXPECT_NE(t.revision(), cleared);
    const std::uint64_t restored = t.revision();
    t.restoreAllText();  // already the whole text
    EXPECT_EQ(t.revision(), restored);
    t.clearAll();
    EXPECT_NE(t.revision(), restored);
}

// A flood of replies (or a month of status reports) keeps the text within its bounds: the oldest
// lines go, whole, and the text then starts with a line that says so; the current text keeps
// what it held when that was not among them.
TEST(MessageWindowText, AFloodKeepsTheTextBoundedAndSaysOlderTextWasDropped) {
    monitor::MessageWindowText t;
    const std::string reply = "\r\n状态: 外部电压: 12.3V 电池电压: 11.9V\r\n温度: 25.3度\r\n";  // three lines
    std::size_t mostBytes = 0;
    std::size_t mostLines = 0;
    for (int i = 0; i < 100000; ++i) {
        t.appendText(reply + std::to_string(i) + "\r\n");
        mostBytes = std::max(mostBytes, t.allText().size());
        mostLines = std::max(mostLines, t.lineCount());
    }
    EXPECT_LE(mostLines, monitor::kMaxMessageTextLines);
    EXPECT_LE(mostBytes, monitor::kMaxMessageTextBytes);
    EXPECT_EQ(t.allText().substr(0, monitor::kOlderTextDroppedLine.size()), monitor::kOlderTextDroppedLine);
    EXPECT_EQ(t.allText().find(monitor::kOlderTextDroppedLine, 1), std::string_view::npos);  // one notice
    EXPECT_EQ(t.allText().substr(monitor::kOlderTextDroppedLine.size(), 2), "\r\n");         // a whole reply
    EXPECT_EQ(t.allText().substr(t.allText().size() - 7), "99999\r\n");
    EXPECT_EQ(t.lineCount(),
              static_cast<std::size_t>(std::count(t.allText().begin(), t.allText().end(), '\n')));
    EXPECT_EQ(t.currentText(), t.allText());

    // A query's answers stand alone and outlive the lines that go before them.
    t.clearCurrentText();
    t.appendText("回答\r\n");
    const std::uint64_t revision = t.revision();
    for (int i = 0; i < 10000; ++i) t.appendText(reply);
    EXPECT_EQ(t.currentText().substr(0, 8), "回答\r\n");
    EXPECT_EQ(t.revision(), revision);
    // ...until they are among the oldest themselves.
    for (int i = 0; i < 40000; ++i) t.appendText(reply);
    EXPECT_NE(t.revision(), revision);
    EXPECT_EQ(t.currentText(), t.allText());
    EXPECT_EQ(t.currentText().find("回答"), std::string_view::npos);

    // One line longer than the bound is cut inside, at a character.
    monitor::MessageWindowText one;
    one.appendText(std::string(monitor::kMaxMessageTextBytes / 3, 'x'));
    one.appendText(std::string(monitor::kMaxMessageTextBytes / 6, 'y') + "度");
    one.appendText(std::string(monitor::kMaxMessageTextBytes / 2, 'z'));
    EXPECT_LE(one.allText().size(), monitor::kMaxMessageTextBytes);
    EXPECT_EQ(one.allText().substr(0, monitor::kOlderTextDroppedLine.size()), monitor::kOlderTextDroppedLine);
    EXPECT_EQ(one.allText().back(), 'z');

    t.clearAll();
    EXPECT_EQ(t.allText(), "");
    EXPECT_EQ(t.lineCount(), 0u);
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
