// The lists of the file-list view on real widgets (offscreen): rows read from an entry list in its
// order, their texts and marks, the selection when the rows change, drags between the two lists,
// long names cut in the middle with the whole name as the tip, and a large list laid out without
// reading its rows.
#include "ftp-tool/ui/file_list_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <ctime>
#include <set>

#include "ftp-tool/ui/file_icons.h"
#include "support/qt_test_app.h"
#include "support/scoped_env.h"
#include "support/wait_for.h"

namespace {

using ftptool::FileIcons;
using ftptool::FileListModel;
using ftptool::FileListView;

ftp::FtpEntryView file(std::string_view name, std::uint64_t size = 0,
                       std::optional<std::int64_t> time = std::nullopt) {
    return {name, name, false, false, size, time};
}

ftp::FtpEntryView folder(std::string_view name) {
    return {name, name, true, false, 0, std::nullopt};
}

ftp::FtpEntryList entryList(const std::vector<ftp::FtpEntryView>& entries) {
    ftp::FtpEntryList list;
    for (const ftp::FtpEntryView& e : entries) list.add(e);
    return list;
}

std::vector<std::string> names(const FileListView& list) {
    std::vector<std::string> shown;
    for (int row = 0; row < list.rowCount(); ++row) shown.push_back(list.text(row, 0).toStdString());
    return shown;
}

void selectRows(FileListView& list, const std::vector<int>& rows) {
    list.clearSelection();
    for (int row : rows)
        list.selectionModel()->select(list.model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

class FileListViewTest : public ::testing::Test {
  protected:
    FileListViewTest() {
        local.setPartner(&remote);
        remote.setPartner(&local);
    }

    std::shared_ptr<FileIcons> icons = std::make_shared<FileIcons>();
    FileListView local{FileListModel::Side::Local, icons};
    FileListView remote{FileListModel::Side::Remote, icons};
};

TEST_F(FileListViewTest, RowsShowTheirEntriesInTheListsOrderWithTheTextsOfTheirSide) {
    const testsupport::ScopedEnvVar tz("TZ", "UTC");
    ::tzset();
    constexpr std::int64_t kTime = 1615107900;       // 2021-03-07 09:05:00 UTC
    const std::string gbk = "\xB5\xD8\xD5\xF0.dat";  // "地震.dat" as a recorder sends it
    const std::vector<ftp::FtpEntryView> entries = {
        file("zeta.dat", 1234, kTime),
        folder("evt"),
        {gbk, "地震.dat", false, false, 20'000'001, kTime},
        file("alpha.dat", 999),  // no time in the listing
        {"link", "link", false, true, 7, kTime},
    };
    remote.listModel()->setEntries(entryList(entries));
    local.listModel()->setEntries(entryList(entries));

    // The listing's order; nothing is sorted.
    const std::vector<std::string> order = {"zeta.dat", "evt", "地震.dat", "alpha.dat", "link"};
    EXPECT_EQ(names(remote), order);
    EXPECT_EQ(names(local), order);

    struct Row {
        int row;
        const char* size;
        const char* remoteTime;
        const char* localTime;
        int folderMark;
    };
    const Row rows[] = {
        {0, "1.234", "2021- 3- 7  9: 5: 0", "2021-03-07 09:05:00", 0},
        {1, "", "", "", 1},
        {2, "20000.002", "2021- 3- 7  9: 5: 0", "2021-03-07 09:05:00", 0},
        {3, "0.999", "  -1--1--1 -1:-1:-1", "1970-01-01 00:00:00", 0},
        {4, "0.007", "2021- 3- 7  9: 5: 0", "2021-03-07 09:05:00", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(remote.text(r.row, 1).toStdString(), r.size);
        EXPECT_EQ(remote.text(r.row, 2).toStdString(), r.remoteTime);
        EXPECT_EQ(local.text(r.row, 2).toStdString(), r.localTime);
        const QModelIndex index = remote.model()->index(r.row, 0);
        EXPECT_EQ(index.data(FileListModel::kFolderRole).toInt(), r.folderMark);
        EXPECT_EQ(remote.isFolder(r.row), r.folderMark == 1);
        EXPECT_FALSE(index.data(Qt::DecorationRole).value<QIcon>().isNull());
    }
    // The server's bytes stay with the row for sending the name back.
    EXPECT_EQ(remote.model()->index(2, 0).data(FileListModel::kRawNameRole).toByteArray().toStdString(), gbk);
    // One icon for every file of a type: both .dat rows show the same picture.
    EXPECT_EQ(remote.listModel()->icon(0).cacheKey(), remote.listModel()->icon(3).cacheKey());
    EXPECT_EQ(remote.model()->headerData(2, Qt::Horizontal).toString(), QString::fromUtf8("修改时间"));
}

TEST_F(FileListViewTest, ARelistDropsTheSelectionAndRemovedRowsTakeOnlyTheirOwn) {
    local.listModel()->setEntries(entryList(
        {file("a.txt"), file("b.txt"), file("c.txt"), file("d.txt"), file("e.txt"), file("f.txt")}));
    selectRows(local, {1, 3, 4});
    ASSERT_EQ(local.selectedRows(), (std::vector<int>{1, 3, 4}));

    // Rows that go (as after a delete) take their selection with them; the others keep theirs.
    local.listModel()->removeRowsAt({0, 3});
    EXPECT_EQ(names(local), (std::vector<std::string>{"b.txt", "c.txt", "e.txt", "f.txt"}));
    EXPECT_EQ(local.selectedRows(), (std::vector<int>{0, 2}));  // b.txt and e.txt

    // A new listing of the folder, even with the same names: nothing stays selected, so a
    // transfer never takes a row the user did not choose in this listing.
    local.listModel()->setEntries(entryList({file("b.txt"), file("c.txt"), file("e.txt")}));
    EXPECT_EQ(local.selectedRows(), std::vector<int>{});
    local.listModel()->clear();
    EXPECT_EQ(local.rowCount(), 0);
}

TEST_F(FileListViewTest, ADragOfSeveralRowsIsTakenOnlyByThePartner) {
    local.listModel()->setEntries(entryList({file("1.dat"), file("2.dat"), file("3.dat"), file("4.dat")}));
    selectRows(local, {0, 2, 3});
    const std::unique_ptr<QMimeData> data = local.dragData();
    QSignalSpy remoteDrops(&remote, &FileListView::droppedFromPartner);
    QSignalSpy localDrops(&local, &FileListView::droppedFromPartner);

    const auto dropOn = [](FileListView& target, const QMimeData* payload) {
        const QPoint p = target.viewport()->rect().center();
        QDragEnterEvent enter(p, Qt::CopyAction, payload, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target.viewport(), &enter);
        QDropEvent drop(QPointF(p), Qt::CopyAction, payload, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target.viewport(), &drop);
        return enter.isAccepted() && drop.isAccepted();
    };
    EXPECT_FALSE(dropOn(local, data.get()));  // back on the list it came from
    QMimeData other;
    other.setText("1.dat");
    EXPECT_FALSE(dropOn(remote, &other));
    EXPECT_EQ(remoteDrops.count() + localDrops.count(), 0);

    EXPECT_TRUE(dropOn(remote, data.get()));
    EXPECT_EQ(remoteDrops.count(), 1);
    // The drop stands for the source's whole selection, which it leaves as it was.
    EXPECT_EQ(local.selectedRows(), (std::vector<int>{0, 2, 3}));
}

TEST_F(FileListViewTest, KeysMoveFromRowToRowAndTabLeavesTheList) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* list = new FileListView(FileListModel::Side::Local, icons, &window);
    auto* next = new QLineEdit(&window);
    layout->addWidget(list);
    layout->addWidget(next);
    list->listModel()->setEntries(
        entryList({file("a.txt"), file("b.txt"), file("c.txt"), file("d.txt"), file("e.txt")}));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    list->setFocus();
    list->setCurrentIndex(list->model()->index(2, 1));  // a click on the size of c.txt

    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int current;
        std::vector<int> selected;
    };
    const Step steps[] = {
        {Qt::Key_End, Qt::NoModifier, 4, {4}},
        {Qt::Key_Home, Qt::NoModifier, 0, {0}},
        {Qt::Key_Down, Qt::ShiftModifier, 1, {0, 1}},
        {Qt::Key_Right, Qt::NoModifier, 1, {0, 1}},  // the row stays, whole
        {Qt::Key_Left, Qt::NoModifier, 1, {0, 1}},
        {Qt::Key_End, Qt::ShiftModifier, 4, {0, 1, 2, 3, 4}},
        {Qt::Key_Up, Qt::NoModifier, 3, {3}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key | step.modifiers).toString().toStdString());
        QTest::keyClick(list, step.key, step.modifiers);
        EXPECT_EQ(list->currentIndex().row(), step.current);
        EXPECT_EQ(list->selectedRows(), step.selected);
    }
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(list->selectedRows(), std::vector<int>{3});
}

class LongNames : public FileListViewTest {
  protected:
    void SetUp() override {
        remote.resize(400, 300);
        remote.show();
        remote.listModel()->setEntries(entryList({
            file(kLong, 1000, 1615107900),
            file("short.dat", 1000, 1615107900),
            file(kMarkup, 1000, 1615107900),
        }));
        remote.layOutRows();
        QApplication::processEvents();
    }
    void TearDown() override { QToolTip::hideText(); }

    // The tip that shows where the pointer rests on cell (row, column), as plain text; empty
    // when the list shows none there (and then the tip of an earlier row goes too).
    QString tipAt(int row, int column) {
        const QRect cell = remote.visualRect(remote.model()->index(row, column));
        const QPoint at = cell.center();
        QHelpEvent help(QEvent::ToolTip, at, remote.viewport()->mapToGlobal(at));
        QApplication::sendEvent(remote.viewport(), &help);
        if (!help.isAccepted()) {
            // Qt lets a tip fade out over a few hundred milliseconds.
            EXPECT_TRUE(testsupport::waitFor([] {
                QApplication::processEvents();
                return !QToolTip::isVisible();
            }));
            return {};
        }
        EXPECT_TRUE(QToolTip::isVisible());
        QTextDocument shown;
        shown.setHtml(QToolTip::text());
        return shown.toPlainText();
    }

    static constexpr const char* kLong = "KOVRA_20261218_081000_station-north-7.dat";
    static constexpr const char* kMarkup = "<b>bold</b><a href=\"file:///etc\">x</a>_recorder_file.dat";
};

TEST_F(LongNames, ANameCutByItsColumnKeepsItsEndAndShowsWholeAsTheRowsTip) {
    const QString whole = QString::fromUtf8(kLong);
    const QString shown = remote.shownText(0, 0);
    EXPECT_NE(shown, whole);
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("KOVRA_")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("-7.dat")) << shown.toStdString();
    EXPECT_LT(remote.fontMetrics().horizontalAdvance(shown), remote.columnWidth(0));
    // Short texts show whole.
    EXPECT_EQ(remote.shownText(1, 0), QString("short.dat"));
    EXPECT_EQ(remote.shownText(0, 1), QString("1.000"));

    // The whole name is the tip, over the name and over the rest of its row.
    EXPECT_EQ(tipAt(0, 0), whole);
    EXPECT_EQ(tipAt(0, 2), whole);
    // A name that shows whole has no tip.
    EXPECT_EQ(tipAt(1, 0), QString());
    // A name with markup is shown as it stands, never rendered.
    EXPECT_EQ(tipAt(2, 0), QString::fromUtf8(kMarkup));

    // Wide enough, the name shows whole and the tip goes.
    remote.setColumnWidth(0, remote.fontMetrics().horizontalAdvance(whole) + 80);
    EXPECT_EQ(remote.shownText(0, 0), whole);
    EXPECT_EQ(tipAt(0, 0), QString());
}

// A model that notes which rows the view reads.
class ReadRows : public FileListModel {
  public:
    using FileListModel::FileListModel;
    QVariant data(const QModelIndex& index, int role) const override {
        rows.insert(index.row());
        return FileListModel::data(index, role);
    }
    mutable std::set<int> rows;
};

TEST_F(FileListViewTest, ALargeListIsLaidOutAndPaintedReadingOnlyTheRowsItShows) {
    ftp::FtpEntryList entries;
    for (int i = 0; i < 100'000; ++i) {
        const std::string name = "KOVRA_" + std::to_string(20260000 + i) + ".dat";
        entries.add(file(name, 4096, 1615107900));
    }
    ReadRows model(FileListModel::Side::Remote, icons);
    remote.setModel(&model);
    remote.resize(400, 300);
    remote.show();
    model.setEntries(std::move(entries));
    remote.layOutRows();
    const QImage painted = remote.viewport()->grab().toImage();
    ASSERT_FALSE(painted.isNull());
    ASSERT_EQ(model.rowCount(), 100'000);
    const int visible =
        remote.viewport()->height() / std::max(1, remote.visualRect(model.index(0, 0)).height()) + 1;
    EXPECT_GT(model.rows.size(), 0u);
    EXPECT_LE(model.rows.size(), static_cast<std::size_t>(visible + 1));
    remote.setModel(remote.listModel());
}

}  // namespace
