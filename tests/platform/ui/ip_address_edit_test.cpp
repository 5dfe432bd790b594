// The address control as a user meets it: keys typed into one field, a dotted address pasted.
#include "platform/ui/ip_address_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <array>
#include <cstdint>

#include "support/qt_test_app.h"

namespace {

using Address = std::array<std::uint8_t, 4>;

class AddressControl : public ::testing::Test {
  protected:
    void SetUp() override {
        edit.show();
        QApplication::setActiveWindow(&edit);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    }
    // The field that has the keyboard, -1 for none.
    int focusedField() const {
        for (int i = 0; i < 4; ++i) {
            if (edit.field(i)->hasFocus()) return i;
        }
        return -1;
    }
    // Keys typed one by one, each to the field that has the keyboard at that moment.
    static void typeKeys(const QString& keys) {
        for (const QChar c : keys) QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
    std::array<QString, 4> texts() const {
        return {edit.field(0)->text(), edit.field(1)->text(), edit.field(2)->text(), edit.field(3)->text()};
    }

    ui::IpAddressEdit edit;
};

TEST_F(AddressControl, ADotMovesToTheNextField) {
    edit.setAddress({1, 2, 3, 4});
    edit.field(0)->setFocus();
    edit.field(0)->selectAll();
    QSignalSpy edited(&edit, &ui::IpAddressEdit::addressEdited);
    typeKeys("192.168.10.20");
    EXPECT_EQ(edit.address(), (Address{192, 168, 10, 20}));
    EXPECT_EQ(focusedField(), 3);
    EXPECT_GE(edited.count(), 4);

    // A dot on an empty field stays there; on the last field it has nowhere to go.
    edit.clearAddress();
    edit.field(1)->setFocus();
    typeKeys(".");
    EXPECT_EQ(focusedField(), 1);
    EXPECT_TRUE(edit.isBlank());
    edit.field(3)->setFocus();
    typeKeys("7.");
    EXPECT_EQ(focusedField(), 3);
    EXPECT_EQ(edit.field(3)->text(), "7");

    // A field above 255 is still refused, with or without a dot.
    edit.clearAddress();
    edit.field(0)->setFocus();
    typeKeys("300.1");
    EXPECT_EQ(texts(), (std::array<QString, 4>{"30", "1", "", ""}));
}

TEST_F(AddressControl, APastedAddressFillsAllFourFields) {
    const struct {
        int field;  // where the paste goes
        const char* pasted;
        std::array<QString, 4> shown;
    } cases[] = {
        {0, "192.168.10.20", {"192", "168", "10", "20"}},
        {2, "10.0.0.254", {"10", "0", "0", "254"}},   // a whole address starts at the first field
        {2, "7.8", {"1", "1", "7", "8"}},             // a part fills from where it is pasted
        {3, "7.8", {"1", "1", "1", "1"}},             // no room: refused
        {0, "192.168.10.256", {"1", "1", "1", "1"}},  // no octet: refused
        {0, "1.2.3.4.5", {"1", "1", "1", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        edit.setAddress({1, 1, 1, 1});
        QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        QLineEdit* field = edit.field(c.field);
        field->setFocus();
        field->selectAll();
        QTest::keySequence(field, QKeySequence::Paste);
        EXPECT_EQ(texts(), c.shown);
    }
}

TEST_F(AddressControl, TypingAFieldReportsWhetherItWasTaken) {
    EXPECT_TRUE(edit.typeField(0, "10.20.30.40"));
    EXPECT_EQ(edit.address(), (Address{10, 20, 30, 40}));
    EXPECT_FALSE(edit.typeField(1, "300"));
    EXPECT_TRUE(edit.typeField(1, ""));
    EXPECT_EQ(edit.filledFields(), 3);
}

}  // namespace
