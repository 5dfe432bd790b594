// Dialog 130, the connection manager, run offscreen under a script: sites added, updated and
// deleted with the file re-read from disk each time, the refusals with their messages, the
// question about unsaved edits, the current site under a running link, active-send mode, and
// the choice the document acts on.
#include "monitor/ui/dialogs/connection_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "monitor/core/session/connection_manager_rules.h"
#include "monitor/core/session/document_groups.h"
#include "monitor/core/session/site_list_file.h"
#include "monitor/grid/in_place_list.h"
#include "monitor/ui/dialog_layer.h"
#include "platform/protect/secret_protector.h"
#include "platform/ui/scripted_message_service.h"
#include "support/qt_test_app.h"
#include "support/site_records.h"
#include "tests/monitor/core/session/document_fixture.h"

namespace {

namespace fs = std::filesystem;
using monitor::ChannelFormat;
using monitor::ConnectionChoice;
using monitor::ConnectionManagerRequest;
using monitor::SiteLinkRecord;
using monitor::SiteProtocol;

// Plays a user at the connection manager against a site list file in a temporary folder.
// `runConnectionManager` returns 0 for Esc or the close box, 1 for Exit and 2 for Connect,
// together with the selected index. A test looks at the controls during the script, then at
// `sites` in memory, then at the file through a fresh reader, because an edit has to reach all
// three. Messages must be queued before the step that raises them. A second fixture opens the
// dialog through the document, to see what happens to its current site and its link.
constexpr int kList = CConnectionDlg::kSiteListId;
constexpr int kName = CConnectionDlg::kNameId;
constexpr int kAddress = CConnectionDlg::kAddressId;
constexpr int kPort = CConnectionDlg::kPortId;
constexpr int kUser = CConnectionDlg::kUserId;
constexpr int kPassword = CConnectionDlg::kPasswordId;
constexpr int kActiveSend = CConnectionDlg::kActiveSendId;
constexpr int kNote = CConnectionDlg::kActiveSendNoteId;
constexpr int kExpectedNote = CConnectionDlg::kExpectedAddressNoteId;
constexpr int kAdd = CConnectionDlg::kAddId;
constexpr int kUpdate = CConnectionDlg::kUpdateId;
constexpr int kDelete = CConnectionDlg::kDeleteId;
constexpr int kConnect = CConnectionDlg::kConnectId;
constexpr int kExit = CConnectionDlg::kExitId;

// The two phase texts of the grid. In a `ChannelFormat` the third number stands for them: 1 is
// linear and 2 is minimum.
const std::string kLinear = "线性相位";
const std::string kMinimum = "最小相位";

// Both kinds of site get the same three rows: 100 samples per second, minimum phase, data length
// 20. The last number of a row is rate divided by length, 100 / 20 = 5. `name` is moved in both
// branches, but only one of them runs.
SiteLinkRecord makeSite(std::string name, SiteProtocol protocol = SiteProtocol::Client, int port = 5001) {
    SiteLinkRecord r =
        protocol == SiteProtocol::Client
            ? testsupport::clientSiteRecord(std::move(name), "192.168.1.10", port, "guest", "secret")
            : testsupport::serverSiteRecord(std::move(name), port, "192.168.1.10");
    r.protocol = protocol;
    return testsupport::withFormats(r, {{1, 100, 2, 20, 5}, {2, 100, 2, 20, 5}, {3, 100, 2, 20, 5}});
}

// The cast is unchecked, so these helpers may be used only in scripts that run the connection
// manager.
CConnectionDlg& dialogOf(ui::DialogDriver& d) {
    return static_cast<CConnectionDlg&>(d.dialog());
}

// Row 0 is the header and column 0 holds the row numbers, so the first channel's rate is at (1,
// 1).
std::string cell(ui::DialogDriver& d, int row, int col) {
    return dialogOf(d).formatGrid().CellText(row, col).toStdString();
}

// Sets the cells directly, without opening an editor, which also lets a test put in text such as
// "abc". A failing ASSERT here leaves this helper only; the script that called it goes on.
void setRow(ui::DialogDriver& d, int row, const std::string& rate, const std::string& phase,
            const std::string& length) {
    CChannelFormatGrid& g = dialogOf(d).formatGrid();
    ASSERT_TRUE(g.SetCellText(row, 1, QString::fromStdString(rate)));
    ASSERT_TRUE(g.SetCellText(row, 2, QString::fromStdString(phase)));
    ASSERT_TRUE(g.SetCellText(row, 3, QString::fromStdString(length)));
}

// Fills the five text fields only. The grid and the active-send box keep what they had, so a test
// that needs them otherwise sets them separately.
void typeSite(ui::DialogDriver& d, const std::string& name, const std::string& address,
              const std::string& port, const std::string& user, const std::string& password) {
    d.type(kName, name);
    d.type(kAddress, address);
    d.type(kPort, port);
    d.type(kUser, user);
    d.type(kPassword, password);
}

// A site list file in a temporary folder, with its own password key.
struct SiteFolder {
    // The order matters: the folder path comes first, then the protector with its key below that
    // folder, then the file, which is given the protector. EXPECT is used since a constructor
    // cannot hold an ASSERT.
    SiteFolder() {
        EXPECT_TRUE(temp.isValid());
        folder = fs::path(temp.path().toStdString());
        fs::create_directories(folder / "cfg");
        protector.emplace(folder / "key" / "protect.key");
        file.emplace(monitor::siteListPath(folder), *protector, console);
    }

    // 1 is the success result of both writing and loading; on failure the file's own error text is
    // added to the report.
    void write(const monitor::SiteList& list) {
        ASSERT_EQ(file->WriteSiteList(list), 1) << file->lastError().detail;
    }

    // The sites as the next start reads them.
    std::vector<SiteLinkRecord> reread() {
        // A new reader on the same path and key, so nothing that `file` may still hold in memory
        // can stand in for what is on disk.
        monitor::SiteListFile again(file->path(), *protector, console);
        monitor::SiteList list;
        EXPECT_EQ(again.LoadSiteList(list), 1) << again.lastError().detail;
        std::vector<SiteLinkRecord> out;
        // The records are copied out because the site objects belong to `list`, which ends with
        // this method.
        for (const auto& s : list) out.push_back(s->record);
        return out;
    }

    // Binary mode gives the bytes exactly as stored, for comparing the file before and after and
    // for searching it for a password.
    std::string bytes() const {
        std::ifstream in(file->path(), std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

    // Declared first and so destroyed last: the file and the protector are gone before the folder
    // is removed.
    QTemporaryDir temp;
    fs::path folder;
    std::ostringstream console;
    // Optional because both need paths that are known only once the constructor has the temporary
    // folder.
    std::optional<protect::SecretProtector> protector;
    std::optional<monitor::SiteListFile> file;
};

// Keeps a site list in memory and the same list on disk, and installs a scripted message service
// for the whole test. The dialog works on `sites` itself, so its changes can be checked there
// after the run.
class ConnectionDlgTest : public ::testing::Test {
  protected:
    void SetUp() override { monitor::installDialogLayer(); }

    // Appends to the sites already there and writes the complete list again, so a second call in
    // one test adds to the first.
    void addSites(std::initializer_list<SiteLinkRecord> records) {
        for (const SiteLinkRecord& r : records) sites.push_back(std::make_unique<monitor::CQKSitelinkObj>(r));
        disk.write(sites);
    }

    ConnectionManagerRequest request() {
        ConnectionManagerRequest r;
        // A pointer to the live list, not a copy: additions and deletions in the dialog show up in
        // `sites`.
        r.sites = &sites;
        return r;
    }

    // Runs the dialog under `script` and returns its choice.
    ConnectionChoice run(const std::function<void(ui::DialogDriver&)>& script, int modelFlag = 1,
                         std::optional<ConnectionManagerRequest> req = std::nullopt) {
        // The runner is installed for this one call and goes out of scope with it, so each run has
        // its own script.
        ui::ScriptedDialogRunner runner(script);
        ui::ScopedDialogRunner install(runner);
        return runConnectionManager(req ? *req : request(), &*disk.file, modelFlag);
    }

    std::vector<SiteLinkRecord> reread() { return disk.reread(); }
    std::string fileBytes() const { return disk.bytes(); }

    SiteFolder disk;
    monitor::SiteList sites;
    // Declared before the object that installs it, so the installation ends before the service
    // itself is destroyed.
    ui::ScriptedMessageService messages;
    ui::ScopedMessageService installMessages{messages};
};

TEST_F(ConnectionDlgTest, OpensEmptyWithTheDefaultGridAMaskedPasswordAndNoConnect) {
    // The template is checked on its own first, so a broken layout is reported as such and not as
    // some odd control later.
    EXPECT_EQ(ui::templateProblems(CConnectionDlg::dialogTemplateData()), std::vector<std::string>{});
    const ConnectionChoice choice = run([](ui::DialogDriver& d) {
        CConnectionDlg& dlg = dialogOf(d);
        EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("连接管理"));
        EXPECT_EQ(dlg.itemCount(kList), 0);
        EXPECT_FALSE(d.enabled(kConnect));
        EXPECT_EQ(d.text(kPort), "5001");
        auto* password = qobject_cast<QLineEdit*>(dlg.item(kPassword));
        ASSERT_NE(password, nullptr);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        // The grid lies over the placeholder: a header row, row numbers, three default rows.
        CChannelFormatGrid& g = dlg.formatGrid();
        EXPECT_TRUE(g.IsCreated());
        EXPECT_EQ(g.ControlId(), 104);
        EXPECT_EQ(g.geometry(), dlg.itemRect(CConnectionDlg::kGridPlaceholderId));
        // Four rows are the header and three channels; four columns are the row number, rate,
        // phase and data length.
        EXPECT_EQ(g.RowCount(), 4);
        EXPECT_EQ(g.ColCount(), 4);
        EXPECT_EQ(cell(d, 0, 0), "采集通道");
        EXPECT_EQ(cell(d, 0, 3), "数据帧长度");
        for (int r = 1; r <= 3; ++r) {
            EXPECT_EQ(cell(d, r, 0), std::to_string(r));
            EXPECT_EQ(cell(d, r, 1), "100");
            EXPECT_EQ(cell(d, r, 2), kMinimum);
            EXPECT_EQ(cell(d, r, 3), "20");
        }
        // Model flag 1: the active-send check box shows, its note only in that mode.
        EXPECT_TRUE(d.visible(kActiveSend));
        EXPECT_FALSE(d.visible(kNote));
        EXPECT_FALSE(d.visible(kExpectedNote));
        d.pressEscape();
    });
    EXPECT_EQ(choice.result, 0);
    // No site was ever selected, so the index is -1; with Esc the result is 0 in any case.
    EXPECT_EQ(choice.selectedIndex, -1);
    EXPECT_TRUE(messages.shown().empty());
}

// The template marks no default button: none shows as default, and Enter in an edit is "退出"
// (command 1), never "增加".
TEST_F(ConnectionDlgTest, NoButtonIsTheDefaultAndEnterExits) {
    addSites({makeSite("甲")});
    const ConnectionChoice choice = run([&](ui::DialogDriver& d) {
        for (const QPushButton* b : d.dialog().findChildren<QPushButton*>()) {
            EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
        }
        d.select(kList, 0);
        // The focus goes into an edit first, because Enter in a text field is the case that must
        // not reach Add.
        d.dialog().gotoDlgCtrl(kName);
        d.pressEnter();
    });
    EXPECT_EQ(choice.result, 1);
    // Exit reports the selected site too, not only Connect.
    EXPECT_EQ(choice.selectedIndex, 0);
    // Still one site, so Enter did not add a copy from the filled-in fields.
    EXPECT_EQ(sites.size(), 1u);
}

TEST_F(ConnectionDlgTest, AddUpdateAndDeleteRewriteTheFileThatTheNextStartReads) {
    const ConnectionChoice choice = run([&](ui::DialogDriver& d) {
        // A name with markup characters, a password that must not appear in the file.
        typeSite(d, "台\"&<", "10.1.2.3", "6000", "zovu", "pa&ss<\"word");
        setRow(d, 1, "200", kLinear, "40");
        setRow(d, 2, "100", kMinimum, "0");  // unused
        d.press(kAdd);
        // After Add the new site counts as the one being edited, so the controls match a stored
        // record and nothing is modified.
        EXPECT_EQ(d.selection(kList), 0) << "the new site is selected";
        EXPECT_TRUE(d.enabled(kConnect));
        EXPECT_FALSE(dialogOf(d).modified());

        // A second site with a Chinese name of five characters (ten GBK bytes).
        typeSite(d, "地震台五字", "10.1.2.4", "6001", "guest", "pw");
        d.press(kAdd);
        EXPECT_EQ(d.selection(kList), 1);
        ASSERT_EQ(dialogOf(d).itemCount(kList), 2);
        EXPECT_EQ(dialogOf(d).itemString(kList, 1), "地震台五字");

        // Update the first: a new port and a new data length in row 3.
        d.select(kList, 0);
        // Selecting the first site again refills the controls from its record, so these lines show
        // what Add stored, including the markup characters and the unused row.
        EXPECT_EQ(d.text(kName), "台\"&<");
        EXPECT_EQ(d.text(kPassword), "pa&ss<\"word");
        EXPECT_EQ(cell(d, 1, 1), "200");
        EXPECT_EQ(cell(d, 1, 2), kLinear);
        EXPECT_EQ(cell(d, 2, 3), "0");
        d.type(kPort, "6010");
        setRow(d, 3, "500", kMinimum, "100");
        d.press(kUpdate);
        EXPECT_EQ(d.selection(kList), 0) << "the selection stays on the updated site";
        EXPECT_TRUE(d.enabled(kConnect));

        // Delete the second, confirmed.
        d.select(kList, 1);
        // The string number 0 marks a text of the dialog's own, as opposed to one from the string
        // table.
        messages.expect(0, ui::IDYES);
        d.press(kDelete);
        EXPECT_EQ(dialogOf(d).itemCount(kList), 1);
        // The entry before the deleted one is not selected in its place, which is why Connect goes
        // off and the choice below has index -1.
        EXPECT_EQ(d.selection(kList), -1);
        EXPECT_FALSE(d.enabled(kConnect));
        d.press(kExit);
    });
    EXPECT_EQ(choice.result, 1);
    EXPECT_EQ(choice.selectedIndex, -1);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "确定要删除台站“地震台五字”吗？\n删除后不能恢复。");

    ASSERT_EQ(sites.size(), 1u);
    const std::vector<SiteLinkRecord> read = reread();
    ASSERT_EQ(read.size(), 1u);
    const SiteLinkRecord& s = read[0];
    // A copy, so that clearing the unused entries for the comparison does not change the site list
    // itself. Row 2 with length 0 is such an entry: memory may keep its rate, the file does not.
    SiteLinkRecord held = sites[0]->record;
    for (auto& f : held.formats) {
        if (!f.inUse()) f = ChannelFormat{};  // the file keeps no unused entry
    }
    EXPECT_EQ(s, held) << "what the dialog holds is what the next start reads";
    EXPECT_EQ(s.name, "台\"&<");
    EXPECT_EQ(s.protocol, SiteProtocol::Client);
    EXPECT_EQ(s.ip_addr, "10.1.2.3");
    EXPECT_EQ(s.cmd_port, 6010);
    EXPECT_EQ(s.user, "zovu");
    EXPECT_EQ(s.password, "pa&ss<\"word");
    EXPECT_EQ(s.ch_sum, 6);  // updated
    EXPECT_EQ(s.sens_sum, 1);
    // Row 1 as typed: channel 1, rate 200, linear (1), length 40, and 200 / 40 = 5.
    EXPECT_EQ(s.formats[0], (ChannelFormat{1, 200, 1, 40, 5}));
    EXPECT_FALSE(s.formats[1].inUse());
    EXPECT_EQ(s.formats[2], (ChannelFormat{3, 500, 2, 100, 5}));
    const std::string bytes = fileBytes();
    // Both spellings are searched for: in the file an "&" would be written as "&amp;", so looking
    // for the typed text alone could miss a password stored openly.
    EXPECT_EQ(bytes.find("pa&amp;ss"), std::string::npos) << "the password is stored protected";
    EXPECT_EQ(bytes.find("pa&ss"), std::string::npos);
    EXPECT_NE(bytes.find("&quot;&amp;&lt;"), std::string::npos) << "the name is escaped";
}

TEST_F(ConnectionDlgTest, DeleteAsksFirstAndLeavesNoSiteShownUntilOneIsChosen) {
    addSites({makeSite("甲"), makeSite("乙")});
    // A copy of the file before anything happens, so that answering No can be checked down to the
    // byte.
    const std::string before = fileBytes();
    const ConnectionChoice choice = run([&](ui::DialogDriver& d) {
        // Sites are in the list but none is selected, and Update and Delete depend on the
        // selection.
        EXPECT_FALSE(d.enabled(kDelete)) << "nothing chosen yet";
        EXPECT_FALSE(d.enabled(kUpdate));
        d.select(kList, 0);
        EXPECT_TRUE(d.enabled(kDelete));
        EXPECT_TRUE(d.enabled(kUpdate));

        messages.expect(0, ui::IDNO);  // No: nothing is deleted
        d.press(kDelete);
        EXPECT_EQ(dialogOf(d).itemCount(kList), 2);
        EXPECT_EQ(d.selection(kList), 0);
        EXPECT_EQ(d.text(kName), "甲");
        EXPECT_EQ(fileBytes(), before);

        messages.expect(0, ui::IDYES);
        d.press(kDelete);
        ASSERT_EQ(dialogOf(d).itemCount(kList), 1);
        EXPECT_EQ(dialogOf(d).itemString(kList, 0), "乙");
        EXPECT_EQ(d.selection(kList), -1);
        // With no site shown the fields go blank, but the port and the grid return to their
        // defaults, 5001 and 100, ready for a new site.
        for (const int id : {kName, kAddress, kUser, kPassword}) EXPECT_EQ(d.text(id), "") << id;
        EXPECT_EQ(d.text(kPort), "5001");
        EXPECT_EQ(cell(d, 1, 1), "100");
        EXPECT_FALSE(d.enabled(kDelete));
        EXPECT_FALSE(d.enabled(kUpdate));
        EXPECT_FALSE(d.enabled(kConnect));
        // Clearing the controls must not count as an edit, or the next selection would ask about
        // saving a site that no longer exists.
        EXPECT_FALSE(dialogOf(d).modified());
        // `command` calls the handler directly, past the disabled button, so the handler must
        // itself cope with having no selection.
        d.dialog().command(kUpdate);  // even reached without the button: nothing to update
        d.select(kList, 0);
        EXPECT_TRUE(d.enabled(kDelete));
        EXPECT_EQ(d.text(kName), "乙");
        d.pressEscape();
    });
    EXPECT_EQ(choice.result, 0);
    EXPECT_TRUE(messages.scriptDone());
    ASSERT_EQ(reread().size(), 1u);
    EXPECT_EQ(reread()[0].name, "乙");
}

TEST_F(ConnectionDlgTest, ANameAnotherSiteHasIsRefusedOnAddAndOnUpdate) {
    addSites({makeSite("甲"), makeSite("乙")});
    const std::string before = fileBytes();
    const std::string duplicate = "已有同名的台站！同名台站会共用一个数据目录，请换一个名称。";
    run([&](ui::DialogDriver& d) {
        messages.expect(0);
        typeSite(d, "甲", "10.0.0.9", "5001", "u", "p");
        d.press(kAdd);
        EXPECT_EQ(dialogOf(d).itemCount(kList), 2);
        // The focus goes to the field to correct, and what was typed stays for a new name.
        EXPECT_EQ(d.focus(), kName);

        messages.expect(0);
        // The fields still hold the refused site, but they belong to no entry, so selecting one
        // asks nothing: two messages are all this test sees.
        d.select(kList, 1);
        d.type(kName, "甲");
        d.press(kUpdate);
        EXPECT_EQ(dialogOf(d).itemString(kList, 1), "乙");

        // Its own name is no duplicate; a name that differs only in case is another folder.
        d.type(kName, "乙");
        // The check has to leave out the site being updated; otherwise a site could not be saved
        // under its own name.
        d.press(kUpdate);
        typeSite(d, "Aa", "10.0.0.9", "5001", "u", "p");
        d.press(kAdd);
        typeSite(d, "aA", "10.0.0.9", "5001", "u", "p");
        d.press(kAdd);
        // Two sites at the start plus "Aa" and "aA": the comparison of names is case-sensitive.
        EXPECT_EQ(dialogOf(d).itemCount(kList), 4);
        d.pressEscape();
    });
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text, duplicate);
    EXPECT_EQ(messages.shown()[1].text, duplicate);
    const auto read = reread();
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0].name, "甲");
    EXPECT_EQ(read[1].name, "乙");
}

// One case for Add: how the controls are filled, the single message that must come, and how many
// sites exist afterwards in the list, in memory and in the file.
struct Refusal {
    const char* what;
    std::function<void(ui::DialogDriver&)> fill;
    int stringId;      // the box expected (0: one of the dialog's own texts)
    std::string text;  // its text
    std::size_t sitesAfter;
};

TEST_F(ConnectionDlgTest, AddRefusesWhatTheReaderWouldDropWithAMessage) {
    // Makes a script that fills in a client site. The name and port are captured by copy because
    // the arguments are gone by the time the script runs.
    const auto client = [](const std::string& name, const std::string& port = "5001") {
        return [name, port](ui::DialogDriver& d) { typeSite(d, name, "10.0.0.1", port, "u", "p"); };
    };
    const std::string unsafeName = "台站名称不能含有“/”、“\\”、“..”或控制字符！";
    const Refusal cases[] = {
        {"empty name", client(""), 0, "请输入台站名称！", 0},
        {"a path out of the data folder", client("../../x"), 0, unsafeName, 0},
        {"a slash", client("a/b"), 0, unsafeName, 0},
        {"a backslash", client("a\\b"), 0, unsafeName, 0},
        {"no channel in use",
         [&](ui::DialogDriver& d) {
             // The valid site is filled in first and then one thing is spoilt, so the message can
             // only come from that one thing.
             client("空")(d);
             for (int r = 1; r <= 3; ++r) setRow(d, r, "100", kMinimum, "0");
         },
         0, "至少要有一个通道的数据帧长度大于0！", 0},
        {"data length above the rate",
         [&](ui::DialogDriver& d) {
             client("长")(d);
             // 200 is above the rate of 100 in the same row; the comparison is made row by row,
             // and the other rows stay valid.
             setRow(d, 2, "100", kMinimum, "200");
         },
         0, "数据帧长度不能大于采样率！", 0},
        {"a rate error in row 1: message 428 only, nothing added",
         [&](ui::DialogDriver& d) {
             client("率")(d);
             // An error in the first row leaves no valid row before it, so nothing can be added.
             // The next case has a good row 1 and ends with a site.
             setRow(d, 1, "abc", kMinimum, "20");
         },
         428, "输入采样率错误！", 0},
        {"a rate error in row 2: message 428, the site added with row 1",
         [&](ui::DialogDriver& d) {
             client("率二")(d);
             // 120 is a number, but not one of the rates the grid's list offers: 50, 100, 200 and
             // 500.
             setRow(d, 2, "120", kMinimum, "20");
         },
         428, "输入采样率错误！", 1},
        {"a port below 5000", client("口", "80"), 61714, "“请填入一个在5000和65535之间的整数。”", 0},
        {"a name of 12 GBK bytes (set, since the edit takes no more than 11 from typing)",
         [&](ui::DialogDriver& d) {
             client("x")(d);
             // Six characters of two GBK bytes each make 12, one more than allowed.
             d.dialog().setItemText(kName, "台站一二三四");
         },
         61716, "“请填入不多于11个的字符。”", 0},
        {"active-send: an expected address that is no IP address",
         [&](ui::DialogDriver& d) {
             d.type(kName, "主动");
             // The mode is switched before the address is typed, since only in active-send mode is
             // the address held to be an IP address or empty; a client may give a host name.
             d.press(kActiveSend);
             d.type(kAddress, "instrument.local");
         },
         0, "主动发送方式下，地址为允许连接的仪器地址，应为空（任意仪器）或IP地址，如192.168.1.10！", 0},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty list in memory and on disk, so `sitesAfter` is an
        // absolute count.
        sites.clear();
        disk.write(sites);
        messages.expect(c.stringId);
        run([&](ui::DialogDriver& d) {
            c.fill(d);
            d.press(kAdd);
            EXPECT_EQ(static_cast<std::size_t>(dialogOf(d).itemCount(kList)), c.sitesAfter);
            d.pressEscape();
        });
        ASSERT_EQ(messages.shown().size(), 1u);
        const ui::MessageRequest box = messages.take();
        EXPECT_EQ(box.text, c.text);
        // The number is checked along with the text, so a dialog text that merely reads like the
        // string table's would not pass.
        EXPECT_EQ(box.stringId, c.stringId);
        EXPECT_EQ(sites.size(), c.sitesAfter);
        EXPECT_EQ(reread().size(), c.sitesAfter);
        if (c.sitesAfter == 1) {
            // Added after the rate error in row 2: row 1 only.
            const auto& f = sites[0]->record.formats;
            EXPECT_EQ(f[0], (ChannelFormat{1, 100, 2, 20, 5}));
            // Row 3 was valid, yet it is dropped as well: reading the grid stops at the row with
            // the error and keeps what came before it.
            EXPECT_FALSE(f[1].inUse());
            EXPECT_FALSE(f[2].inUse());
        }
        // Clears the recorded boxes, so the next case can again expect exactly one.
        messages.reset();
    }
}

TEST_F(ConnectionDlgTest, SelectingAnotherSiteAsksAndSavesTheEditsIntoTheEditedSite) {
    addSites({makeSite("甲"), makeSite("乙")});
    // The first change of selection is answered Yes, the second No, so one run covers saving and
    // discarding.
    messages.expect(270, ui::IDYES);
    messages.expect(270, ui::IDNO);
    run([&](ui::DialogDriver& d) {
        d.select(kList, 0);
        EXPECT_FALSE(dialogOf(d).modified()) << "showing a site is no edit";
        d.type(kPort, "6000");
        EXPECT_TRUE(dialogOf(d).modified());
        d.select(kList, 1);  // Yes: the edits go to 甲
        EXPECT_EQ(d.selection(kList), 1);
        EXPECT_EQ(d.text(kName), "乙");
        // 乙 shows its own port, so the 6000 typed for 甲 was neither left in the field nor saved to
        // the newly selected site.
        EXPECT_EQ(d.text(kPort), "5001");
        EXPECT_FALSE(dialogOf(d).modified());
        d.type(kUser, "other");
        d.select(kList, 0);  // No: nothing saved
        EXPECT_EQ(d.text(kName), "甲");
        // Here 6000 comes from the stored record: the Yes before had saved it into 甲.
        EXPECT_EQ(d.text(kPort), "6000");
        d.press(kExit);
    });
    const ui::MessageRequest first = messages.take();
    EXPECT_EQ(first.text, "甲的连接参数参数已经被修改！\n按“是”保存修改后的参数，按“否”继续。");
    EXPECT_EQ(first.buttons, ui::MessageButtons::YesNo);
    // A find that starts at position 0 and must match there is a "starts with" test: the question
    // names the site being edited, not the one being selected.
    EXPECT_EQ(messages.take().text.rfind("乙的", 0), 0u);
    EXPECT_TRUE(messages.scriptDone());
    const std::vector<SiteLinkRecord> read = reread();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].cmd_port, 6000);
    EXPECT_EQ(read[1].cmd_port, 5001);
    // The user name "other" was discarded by No, so the file still has the one from `makeSite`.
    EXPECT_EQ(read[1].user, "guest");
}

TEST_F(ConnectionDlgTest, AFailedSaveOnSelectingKeepsTheEditedSiteSelected) {
    addSites({makeSite("甲"), makeSite("乙")});
    messages.expect(270, ui::IDYES);
    messages.expect(0);  // the refusal
    run([&](ui::DialogDriver& d) {
        d.select(kList, 0);
        // An empty name makes the save fail after Yes has been given, which is the second message
        // queued above.
        d.type(kName, "");
        d.select(kList, 1);
        // Moving on would have lost the edits, so the selection goes back and the fields keep what
        // was typed, still marked as modified.
        EXPECT_EQ(d.selection(kList), 0) << "back on the site being edited";
        EXPECT_EQ(d.text(kName), "");
        EXPECT_TRUE(dialogOf(d).modified());
        d.pressEscape();
    });
    messages.take();
    EXPECT_EQ(messages.take().text, "请输入台站名称！");
    EXPECT_EQ(reread()[0].name, "甲");
}

TEST_F(ConnectionDlgTest, UpdateKeepsTheEntriesTheGridDoesNotShowAndTheOneSpsChannels) {
    SiteLinkRecord two = makeSite("双");
    two.ch_sum = 12;
    two.sens_sum = 2;
    // Entries 4, 7 and 12 lie past the three rows of the grid, so the user cannot see them and
    // Update has to carry them over. The index is the channel number less one.
    two.formats[3] = ChannelFormat{4, 200, 1, 40, 5};
    two.formats[6] = ChannelFormat{7, 1, 1, 1, 1};
    two.formats[11] = ChannelFormat{12, 1, 1, 1, 1};
    SiteLinkRecord one = makeSite("单");
    one.formats[6] = ChannelFormat{7, 1, 1, 1, 1};
    addSites({two, one});
    run([&](ui::DialogDriver& d) {
        d.select(kList, 0);
        // An edit in a visible row forces Update to rebuild the formats, which is where hidden
        // entries could be lost.
        setRow(d, 1, "500", kLinear, "100");
        d.press(kUpdate);
        // Add after selecting a site whose seventh entry is in use: channels 7 to 9 at 1 sps.
        d.select(kList, 1);
        d.type(kName, "新");
        d.press(kAdd);
        d.press(kExit);
    });
    const std::vector<SiteLinkRecord> read = reread();
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].formats[0], (ChannelFormat{1, 500, 1, 100, 5}));
    // The loop starts at 3 because entries 0 to 2 come from the grid; the rest must equal the
    // entries set up above, unused ones included.
    for (std::size_t i = 3; i < monitor::kChannelFormatCount; ++i)
        EXPECT_EQ(read[0].formats[i], two.formats[i]) << i;
    EXPECT_EQ(read[0].sens_sum, 2);
    EXPECT_EQ(read[0].ch_sum, 12);
    // Indexes 6 to 8 are channels 7 to 9. The selected site had only channel 7 in use, yet the new
    // one gets the three of them.
    for (std::size_t i = 6; i < 9; ++i) {
        EXPECT_EQ(read[2].formats[i], (ChannelFormat{static_cast<std::int32_t>(i) + 1, 1, 1, 1, 1})) << i;
    }
    EXPECT_EQ(read[2].ch_sum, 3);
}

TEST_F(ConnectionDlgTest, ActiveSendModeKeepsTheAddressAsTheExpectedInstrument) {
    SiteLinkRecord server = makeSite("主动", SiteProtocol::Server, 6001);
    server.ip_addr = "127.0.0.1";
    addSites({server, makeSite("登录")});
    messages.expect(270, ui::IDNO);
    run([&](ui::DialogDriver& d) {
        d.select(kList, 0);
        EXPECT_EQ(d.checked(kActiveSend), ui::kChecked);
        EXPECT_TRUE(d.visible(kNote));
        EXPECT_TRUE(d.visible(kExpectedNote));
        EXPECT_EQ(d.text(kExpectedNote), "限定仪器地址\n(空=任意)");
        EXPECT_TRUE(d.enabled(kAddress));
        EXPECT_EQ(d.text(kAddress), "127.0.0.1");
        EXPECT_FALSE(d.enabled(kUser));
        EXPECT_FALSE(d.enabled(kPassword));
        EXPECT_EQ(d.text(kUser), "");
        EXPECT_EQ(d.text(kPassword), "");
        // Every saved row gets data length = rate / 5, also a row given 0.
        setRow(d, 1, "500", kMinimum, "0");
        setRow(d, 2, "50", kMinimum, "50");
        d.type(kAddress, "");  // any peer
        d.press(kUpdate);
        EXPECT_EQ(cell(d, 1, 3), "100") << "the grid shows what was stored";

        // Update has just stored the edits, so this selection asks nothing; the one queued answer
        // is left for the Exit at the end.
        d.select(kList, 1);
        EXPECT_EQ(d.checked(kActiveSend), ui::kUnchecked);
        EXPECT_FALSE(d.visible(kNote));
        EXPECT_FALSE(d.visible(kExpectedNote));
        EXPECT_TRUE(d.enabled(kUser));
        // The same controls must follow the check box at once, without saving or selecting the
        // site again.
        d.press(kActiveSend);
        EXPECT_TRUE(d.visible(kNote));
        EXPECT_TRUE(d.visible(kExpectedNote));
        EXPECT_FALSE(d.enabled(kUser));
        EXPECT_TRUE(d.enabled(kAddress));
        d.press(kExit);  // the check box counts as an edit: question, No
    });
    const std::vector<SiteLinkRecord> read = reread();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].protocol, SiteProtocol::Server);
    EXPECT_EQ(read[0].ip_addr, "");
    EXPECT_EQ(read[0].formats[0], (ChannelFormat{1, 500, 2, 100, 5}));
    EXPECT_EQ(read[0].formats[1], (ChannelFormat{2, 50, 2, 10, 5}));
    // The question was answered No, so the second site stays a client although its box was checked
    // on leaving.
    EXPECT_EQ(read[1].protocol, SiteProtocol::Client);

    // Model flag 0: the check box stays hidden, the notes still tell the mode of the site.
    ConnectionManagerRequest req = request();
    // A plain pointer into the list, valid since the list still owns the site. It makes the dialog
    // open with that site selected.
    req.currentSite = sites[0].get();
    run(
        [&](ui::DialogDriver& d) {
            EXPECT_EQ(d.selection(kList), 0) << "the current site is shown selected";
            EXPECT_FALSE(d.visible(kActiveSend));
            EXPECT_TRUE(d.visible(kNote));
            EXPECT_TRUE(d.visible(kExpectedNote));
            // The hidden check box must still carry the site's mode; if Update took it as
            // unchecked, the site would turn into a client.
            d.press(kUpdate);  // the site's mode is kept
            d.pressEscape();
        },
        0, req);
    EXPECT_EQ(reread()[0].protocol, SiteProtocol::Server);
}

// A site list that cannot be written (its folder is a file, which stops root as well): string
// 104, and the change stays in memory for the session.
TEST_F(ConnectionDlgTest, ASiteListThatCannotBeWrittenIsToldWithString104) {
    const fs::path blocked = disk.folder / "blocked";
    // With a plain file where the folder should be, no path below it can be created, whatever the
    // user's rights.
    std::ofstream(blocked) << "not a folder";
    monitor::SiteListFile unwritable(blocked / "qksitelst.xml", *disk.protector, disk.console);
    messages.expect(monitor::kSiteListWriteFailedString);
    // The runner is set up by hand because the fixture's `run` passes the writable file.
    ui::ScriptedDialogRunner runner([&](ui::DialogDriver& d) {
        typeSite(d, "新站", "10.0.0.9", "5002", "u", "p");
        d.press(kAdd);
        // Add goes through in the dialog although the write failed: the site is in the list and
        // selected.
        EXPECT_EQ(d.selection(kList), 0);
        d.pressEscape();
    });
    ui::ScopedDialogRunner install(runner);
    runConnectionManager(request(), &unwritable, 1);
    EXPECT_TRUE(messages.scriptDone());
    // The text is read only if a box was shown; indexing an empty list would end the test program
    // instead of failing the test.
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown()[0].text, "不能保存台站连接参数！");
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(sites[0]->record.name, "新站");
    EXPECT_FALSE(fs::exists(blocked / "qksitelst.xml"));
}

TEST_F(ConnectionDlgTest, EscAfterAddKeepsTheNewSiteAndChoosesNothing) {
    const ConnectionChoice choice = run([&](ui::DialogDriver& d) {
        typeSite(d, "新站", "10.0.0.9", "5002", "u", "p");
        d.press(kAdd);
        // The close box is another way to leave with result 0. It takes nothing back, since Add
        // had already written the file.
        d.closeBox();
    });
    EXPECT_EQ(choice.result, 0);
    ASSERT_EQ(sites.size(), 1u);
    ASSERT_EQ(reread().size(), 1u);
    EXPECT_EQ(reread()[0].name, "新站");
}

// The site list with the mouse and the keys, as a user picks a site. The dialog takes the focus
// as it opens, which puts the list's current mark on the first site without selecting it.
TEST_F(ConnectionDlgTest, AClickOnASiteShowsItAndTheKeysMoveTheSelection) {
    // Brings the window to the front and gives the list the focus as activating it would. That
    // sets the current mark on row 0, the state in which a first click changes no current row.
    const auto open = [](ui::DialogDriver& d) {
        QApplication::setActiveWindow(&d.dialog());
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d.dialog()));
        auto* list = qobject_cast<QListWidget*>(d.dialog().item(kList));
        list->setFocus(Qt::ActiveWindowFocusReason);
        return list;
    };
    // Mouse events belong to the list's viewport, and `visualItemRect` is in the viewport's
    // coordinates, so the centre can be clicked directly.
    const auto click = [](QListWidget* list, int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    };

    addSites({makeSite("甲")});
    ConnectionChoice choice = run([&](ui::DialogDriver& d) {
        QListWidget* list = open(d);
        EXPECT_EQ(d.selection(kList), -1);
        EXPECT_FALSE(d.enabled(kConnect));
        // Row 0 is already current but not selected, so a dialog that waited for the current row
        // to change would miss this click.
        click(list, 0);
        EXPECT_EQ(d.selection(kList), 0);
        EXPECT_EQ(d.text(kName), "甲");
        EXPECT_EQ(d.text(kAddress), "192.168.1.10");
        EXPECT_EQ(d.text(kUser), "guest");
        EXPECT_TRUE(d.enabled(kConnect));
        d.press(kConnect);
    });
    // 2 is the result for Connect, with the clicked site as the index.
    EXPECT_EQ(choice.result, 2);
    EXPECT_EQ(choice.selectedIndex, 0);

    // Adds a second site after the first, with another port so the two can be told apart in the
    // fields.
    addSites({makeSite("乙", SiteProtocol::Client, 6001)});
    choice = run([&](ui::DialogDriver& d) {
        QListWidget* list = open(d);
        click(list, 0);
        click(list, 1);
        EXPECT_EQ(d.selection(kList), 1);
        EXPECT_EQ(d.text(kName), "乙");
        EXPECT_EQ(d.text(kPort), "6001");
        // The keys have to refill the fields just as a click does: Up shows 甲, and Down returns to
        // 乙.
        QTest::keyClick(list, Qt::Key_Up);
        EXPECT_EQ(d.text(kName), "甲");
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(d.selection(kList), 1);
        EXPECT_EQ(d.text(kName), "乙");
        d.press(kExit);
    });
    EXPECT_EQ(choice.result, 1);
    EXPECT_EQ(choice.selectedIndex, 1);
    EXPECT_TRUE(messages.shown().empty());
}

// Clicks a cell of the shown dialog's grid twice, as a user opens its editor; the list editor
// that opened, or none.
CInPlaceList* openListEditor(ui::DialogDriver& d, int row, int col) {
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d.dialog()));
    CChannelFormatGrid& g = dialogOf(d).formatGrid();
    QRect r;
    EXPECT_TRUE(g.CellRect(row, col, &r));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    return g.viewport()->findChild<CInPlaceList*>();
}

// The rate column's drop-down list, used as a user would.
TEST_F(ConnectionDlgTest, TheRateColumnOffersItsRatesInADropDownList) {
    addSites({makeSite("甲")});
    run([&](ui::DialogDriver& d) {
        d.select(kList, 0);
        CInPlaceList* list = openListEditor(d, 1, CChannelFormatGrid::kRateColumn);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 4);
        EXPECT_EQ(list->itemText(0), "50");
        EXPECT_EQ(list->itemText(3), "500");
        // The editor starts on the cell's 100, the second of the four rates, so Down leads to 200.
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(list->currentText(), "200");
        // Pressing Update stores the open editor's text first.
        d.press(kUpdate);
        EXPECT_EQ(cell(d, 1, 1), "200");
        d.press(kExit);
    });
    EXPECT_EQ(reread()[0].formats[0].samp, 200);
}

// Typing into a cell as a user does: the key on the focus cell opens its editor, the rest goes
// to the editor, and `end` (Enter or Esc) closes it.
void typeIntoCell(ui::DialogDriver& d, int row, int col, const QString& text, Qt::Key end) {
    CChannelFormatGrid& g = dialogOf(d).formatGrid();
    QRect r;
    ASSERT_TRUE(g.CellRect(row, col, &r));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    ASSERT_TRUE(g.hasFocus());
    // The first character goes to the grid and opens the editor, which takes it over; only the
    // rest is typed into the editor. For "25" the grid gets "2" and the editor "5".
    QTest::keyClicks(&g, text.left(1));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, &g) << "no editor opened";
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(QApplication::focusWidget(), end);
}

// A grid edit is an edit like a field's: leaving with Exit asks about it, and Yes saves it.
TEST_F(ConnectionDlgTest, AGridEditAsksToBeSavedLikeAFieldEdit) {
    addSites({makeSite("甲")});
    // `modified` is both the state expected after the edit and whether Exit should ask. Retyping
    // the same 20 and leaving with Esc are no edits.
    const struct {
        const char* name;
        int column;
        QString typed;
        Qt::Key end;
        bool modified;
    } cases[] = {
        {"rate list, Enter", CChannelFormatGrid::kRateColumn, "50", Qt::Key_Return, true},
        {"data length edit, Enter", CChannelFormatGrid::kDataLengthColumn, "25", Qt::Key_Return, true},
        {"the same text again", CChannelFormatGrid::kDataLengthColumn, "20", Qt::Key_Return, false},
        {"Esc", CChannelFormatGrid::kDataLengthColumn, "25", Qt::Key_Escape, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The question is queued only where an edit is expected. The answer is No, so the site
        // keeps 100 and 20 and the next case starts from the same values.
        if (c.modified) messages.expect(270, ui::IDNO);
        run([&](ui::DialogDriver& d) {
            d.select(kList, 0);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dialog()));
            typeIntoCell(d, 1, c.column, c.typed, c.end);
            EXPECT_EQ(dialogOf(d).modified(), c.modified);
            d.press(kExit);
        });
        EXPECT_TRUE(messages.scriptDone());
        messages.reset();
    }

    // Yes saves the grid's edit into the site.
    messages.expect(270, ui::IDYES);
    run([&](ui::DialogDriver& d) {
        d.select(kList, 0);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dialog()));
        typeIntoCell(d, 1, CChannelFormatGrid::kRateColumn, "50", Qt::Key_Return);
        d.press(kExit);
    });
    EXPECT_TRUE(messages.scriptDone());
    EXPECT_EQ(reread()[0].formats[0].samp, 50);
}

// The phase column's list editor opens its list on the arrow and on Alt+Down without ending
// the edit, and both the field and the list show "最小相位" whole.
TEST_F(ConnectionDlgTest, ThePhaseListOpensOnItsArrowAndAltDownAndShowsItsItemsWhole) {
    addSites({makeSite("甲")});
    run([&](ui::DialogDriver& d) {
        d.select(kList, 0);
        // The guarded pointer turns null when the editor is destroyed, which is how the checks
        // below see whether a click or key ended the edit.
        QPointer<CInPlaceList> list = openListEditor(d, 1, CChannelFormatGrid::kPhaseColumn);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->currentText().toStdString(), kMinimum);

        // The field: the widest item beside the arrow; the list: the widest row.
        const QFontMetrics fm(list->font());
        QStyleOptionComboBox option;
        // The style needs the same picture of the box as the screen has, editable included, to say
        // where the edit field and the arrow lie.
        option.initFrom(list);
        option.editable = true;
        const QRect field =
            list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        EXPECT_GE(field.width(), fm.horizontalAdvance(QString::fromStdString(kMinimum)));
        // The list may be wider than the cell: it is measured by its widest row, so the text is
        // not cut off in a narrow column.
        EXPECT_GE(list->DropWidth(), list->view()->sizeHintForColumn(0));

        const QRect arrow =
            list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, list);
        QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, arrow.center());
        ASSERT_FALSE(list.isNull()) << "the arrow ended the edit";
        EXPECT_TRUE(list->view()->isVisible());
        EXPECT_GE(list->view()->width(), list->DropWidth());
        // Closing the list by itself must leave the editor open too.
        list->hidePopup();
        ASSERT_FALSE(list.isNull());
        // The key goes to the widget with the focus, as it would for a user, and not necessarily
        // to the box itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
        ASSERT_FALSE(list.isNull()) << "Alt+Down ended the edit";
        EXPECT_TRUE(list->view()->isVisible());
        // Choosing from the open list keeps the edit open; Enter then stores the choice.
        QTest::keyClick(list->view(), Qt::Key_Up);
        QTest::keyClick(list->view(), Qt::Key_Return);
        ASSERT_FALSE(list.isNull());
        EXPECT_FALSE(list->view()->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(cell(d, 1, CChannelFormatGrid::kPhaseColumn), kLinear);
        d.pressEscape();
    });
}

// The dialog as the document opens it: the document's site list, current site and link.
class DocumentConnectionDlgTest : public monitor::testing::DocumentFixture {
  protected:
    void SetUp() override {
        monitor::installDialogLayer();
        makeDocument();
        // The document calls this when it needs a site chosen. `script` is read at that moment, so
        // a test may set it any time before `OnConnectionManager`.
        ui.onChooseSite = [this](const ConnectionManagerRequest& req) {
            ui::ScriptedDialogRunner runner(script);
            ui::ScopedDialogRunner install(runner);
            return runConnectionManager(req, &*disk.file, 1);
        };
    }
    void addSites(std::initializer_list<SiteLinkRecord> records) {
        // Each record goes through the fixture's single-site helper into the document; the
        // document's list is then written out so that memory and file start equal.
        for (const SiteLinkRecord& r : records) addSite(r);
        disk.write(doc->sites());
    }

    std::function<void(ui::DialogDriver&)> script;
    SiteFolder disk;
    ui::ScriptedMessageService messages;
    ui::ScopedMessageService installMessages{messages};
};

TEST_F(DocumentConnectionDlgTest, RenameThenConnectWithYesConnectsTheRenamedSite) {
    addSites({makeSite("甲"), makeSite("乙")});
    messages.expect(270, ui::IDYES);
    script = [](ui::DialogDriver& d) {
        d.select(kList, 1);
        d.type(kName, "丙");
        // Connect with an unsaved rename asks first. The Yes queued above has to save the name
        // before the document takes the site over.
        d.press(kConnect);
    };
    doc->OnConnectionManager();
    EXPECT_TRUE(messages.scriptDone());
    ASSERT_NE(doc->currentSite(), nullptr);
    // The current site is the entry in the document's list itself, not a copy with the same name.
    EXPECT_EQ(doc->currentSite(), doc->sites()[1].get());
    EXPECT_EQ(doc->currentSite()->record.name, "丙");
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(link->attached.has_value());
    // The link must be given the new name as well; a record taken before the save would still say
    // 乙.
    EXPECT_EQ(link->attached->name, "丙");
    EXPECT_EQ(link->starts, 1);
    EXPECT_EQ(disk.reread()[1].name, "丙");
}

TEST_F(DocumentConnectionDlgTest, UpdateAndDeleteOfTheCurrentSiteAreRefusedWhileItsLinkThreadExists) {
    addSites({makeSite("甲"), makeSite("乙")});
    // The running thread is what counts, not a finished connection: the state is still 0, and the
    // site must be locked already.
    choose(0, 2);  // connecting: the link thread runs but is not connected yet (retrying)
    // Replaces the opener from `SetUp` to look at the request as well, before running the same
    // dialog on it.
    ui.onChooseSite = [this](const ConnectionManagerRequest& req) {
        EXPECT_TRUE(req.linkRunning);
        EXPECT_EQ(req.linkState, 0);
        ui::ScriptedDialogRunner runner(script);
        ui::ScopedDialogRunner install(runner);
        return runConnectionManager(req, &*disk.file, 1);
    };
    ASSERT_TRUE(link->running);
    const std::string inUse = "该台站正在连接，不能更新或删除！请先断开连接。";
    messages.expect(0);
    messages.expect(0);
    script = [&](ui::DialogDriver& d) {
        EXPECT_EQ(d.selection(kList), 0);
        EXPECT_FALSE(d.enabled(kDelete));
        EXPECT_FALSE(d.enabled(kUpdate));
        // Connect stays available for the locked site; only changing and deleting it are closed
        // off.
        EXPECT_TRUE(d.enabled(kConnect));
        // Its formats could not be saved either: the grid takes no edit.
        CChannelFormatGrid& g = dialogOf(d).formatGrid();
        EXPECT_FALSE(g.EditEnabled());
        EXPECT_FALSE(g.IsCellEditable(1, CChannelFormatGrid::kRateColumn));
        // Even reached without the buttons, the handlers refuse.
        d.type(kPort, "6000");
        d.dialog().command(kDelete);
        d.dialog().command(kUpdate);
        EXPECT_EQ(dialogOf(d).itemCount(kList), 2);
        // Another site can be changed.
        messages.expect(270, ui::IDNO);
        d.select(kList, 1);
        EXPECT_TRUE(d.enabled(kDelete));
        EXPECT_TRUE(d.enabled(kUpdate));
        EXPECT_TRUE(g.EditEnabled());
        // 乙 was not edited, so going back asks nothing, and the grid is locked again with the
        // selection.
        d.select(kList, 0);
        EXPECT_FALSE(g.EditEnabled());
        d.pressEscape();
    };
    doc->OnConnectionManager();
    EXPECT_EQ(messages.take().text, inUse);
    EXPECT_EQ(messages.take().text, inUse);
    EXPECT_EQ(doc->sites().size(), 2u);
    EXPECT_EQ(doc->sites()[0]->record.cmd_port, 5001);
    EXPECT_EQ(disk.reread()[0].cmd_port, 5001);
    // The document still points at its entry and the link was started just once, so the refused
    // commands did not disturb the connection.
    EXPECT_EQ(doc->currentSite(), doc->sites()[0].get());
    EXPECT_EQ(link->starts, 1);
    EXPECT_TRUE(link->running);
}

TEST_F(DocumentConnectionDlgTest, DeletingTheCurrentSiteMakesTheDocumentForgetItFirst) {
    addSites({makeSite("甲"), makeSite("乙")});
    // Result 1 makes the site current without starting a link, so deleting it is allowed.
    choose(0, 1);  // current, not connected
    ASSERT_EQ(doc->currentSite(), doc->sites()[0].get());
    ui.onChooseSite = [this](const ConnectionManagerRequest& req) {
        ui::ScriptedDialogRunner runner(script);
        ui::ScopedDialogRunner install(runner);
        return runConnectionManager(req, &*disk.file, 1);
    };
    // The channel groups must exist beforehand, or finding them empty at the end would prove
    // nothing.
    ASSERT_FALSE(monitor::DocumentChannelGroups(*doc).empty());
    ui.title = "甲";
    // Hints from choosing the site are dropped, so the list at the end holds only what the
    // deletion caused.
    ui.hints.clear();
    script = [&](ui::DialogDriver& d) {
        EXPECT_EQ(d.selection(kList), 0);
        EXPECT_TRUE(d.enabled(kDelete));
        messages.expect(0, ui::IDYES);
        d.press(kDelete);
        // Checked while the dialog is still open: the document holds a plain pointer into the
        // list, which would dangle if it were cleared only after the dialog returned.
        EXPECT_EQ(doc->currentSite(), nullptr) << "forgotten before the entry was freed";
        d.pressEscape();
    };
    doc->OnConnectionManager();
    EXPECT_EQ(doc->currentSite(), nullptr);
    // Nothing shows the deleted site any more: neither the title nor its channel rows.
    EXPECT_EQ(ui.title, "");
    EXPECT_TRUE(monitor::DocumentChannelGroups(*doc).empty());
    // Exactly one hint: the views are told once to rebuild their rows.
    EXPECT_EQ(ui.hints, std::vector<monitor::ViewHint>{monitor::ViewHint::GroupsRebuilt});
    ASSERT_EQ(doc->sites().size(), 1u);
    EXPECT_EQ(doc->sites()[0]->record.name, "乙");
    // The deletion was written at once, although the dialog was left with Esc.
    EXPECT_EQ(disk.reread().size(), 1u);
}

}  // namespace
