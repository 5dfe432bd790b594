// Text from a hostile FTP server reaches the user's boxes as it stands: markup in a reply or in a
// remote name is shown literally, never rendered with live links. The real message boxes of the
// program are shown (offscreen) and read back, against a pyftpdlib server on loopback.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include "ftp-tool/engine/ftp_tool_strings.h"
#include "ftp-tool/engine/transfer_operations.h"
#include "ftp-tool/engine/transfer_test_support.h"
#include "ftp-tool/ui/connect_runner.h"
#include "ftp-tool/ui/qt_transfer_ui.h"
#include "support/qt_test_app.h"

namespace {

namespace fs = std::filesystem;
using namespace ftptool;

struct ShownBox {
    Qt::TextFormat format = Qt::AutoText;
    QString text;
};

// Answers every message box that opens while it lives with its default button, after noting how
// its text is shown.
class BoxReader {
  public:
    BoxReader() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ShownBox shown;
            shown.format = label != nullptr ? label->textFormat() : box->textFormat();
            shown.text = label != nullptr ? label->text() : box->text();
            boxes.push_back(shown);
            box->defaultButton()->click();
        });
        timer_.start(5);
    }
    std::vector<ShownBox> boxes;

  private:
    QTimer timer_;
};

class OutsideTextTest : public ::testing::Test {
  protected:
    OutsideTextTest() {
        fs::create_directory(temp.path() / "root");
        fs::create_directory(temp.path() / "local");
    }
    void startServer(std::vector<std::string> options) {
        server = std::make_unique<testsupport::FtpTestServer>(temp.path() / "root", std::move(options));
    }

    testsupport::TempFolder temp;
    std::unique_ptr<testsupport::FtpTestServer> server;
    FtpTransferState state;
    QtTransferUi gui;
    CFtpSession session{state, gui};
};

TEST_F(OutsideTextTest, MarkupInAServersReplyIsShownLiterally) {
    const std::string reply =
        "530 <a href=\"file:///etc/passwd\">Click here to reconnect</a><img src=\"file:///tmp/x.png\">";
    startServer({"--login-reply", reply});
    BoxReader reader;
    EXPECT_FALSE(
        session.ConnectSite("127.0.0.1", testsupport::kFtpUser, testsupport::kFtpPassword, server->port()));
    ASSERT_EQ(reader.boxes.size(), 1u);
    EXPECT_EQ(reader.boxes[0].format, Qt::PlainText);
    EXPECT_TRUE(reader.boxes[0].text.contains(
        QStringLiteral("<a href=\"file:///etc/passwd\">Click here to reconnect</a><img")))
        << reader.boxes[0].text.toStdString();
}

TEST_F(OutsideTextTest, MarkupInARemoteNameIsShownLiterally) {
    // A remote name that reaches a box: the question before a download over a local file of
    // that name names it.
    const std::string name = "<img src=\"x.png\"><a href=\"file:x\">open<b>.dat";  // no '/' in a name
    testsupport::writeFileBytes(temp.path() / "root" / name, "remote");
    testsupport::writeFileBytes(temp.path() / "local" / name, "local");
    startServer({});
    ASSERT_TRUE(
        session.ConnectSite("127.0.0.1", testsupport::kFtpUser, testsupport::kFtpPassword, server->port()));
    state.phase = RunPhase::Running;
    TransferContext context{session, gui};

    BoxReader reader;
    EXPECT_TRUE(DownloadOneFile(context, "/" + name, temp.path() / "local" / name, name, 0, 6, true).done());
    ASSERT_EQ(reader.boxes.size(), 1u);
    EXPECT_EQ(reader.boxes[0].format, Qt::PlainText);
    EXPECT_TRUE(reader.boxes[0].text.contains(QString::fromStdString(name)))
        << reader.boxes[0].text.toStdString();
}

TEST(WaitBoxText, ARemoteNameCannotReorderTheToolsWords) {
    // The wait box of a delete, a listing or a download names what the server calls it.
    QWidget window;
    for (const std::string name : {"rtl\u202Etxt.sh", "a\u2066b\u2069c", "two\nlines"}) {
        const std::unique_ptr<QProgressDialog> box =
            makeWaitBox(&window, formatString(kDeletingString, {name}));
        const QString shown = box->labelText();
        for (const char16_t hidden : {u'\u202E', u'\u2066', u'\u2069', u'\n'})
            EXPECT_FALSE(shown.contains(QChar(hidden))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("\\u")) || shown.contains(QStringLiteral("\\n")))
            << shown.toStdString();
    }
}

}  // namespace
