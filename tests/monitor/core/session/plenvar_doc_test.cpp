// The session document with a scripted UI, a scripted link and a hand-moved clock: the
// connection watchdog of both modes, the connection texts, choosing a site, connecting and
// disconnecting, the enabling rules, the send path (string 242, the prompt, the restart frame,
// the restart flag), the save-mode command, the data folders, and the formats a server-mode
// instrument switches to.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document_fixture.h"
#include "monitor/core/config/data_directories.h"
#include "monitor/core/link/day_log.h"
#include "monitor/core/session/document_groups.h"
#include "monitor/core/session/query_commands.h"
#include "monitor/core/session/site_list_file.h"
#include "support/day_log_lines.h"
#include "support/temp_folder.h"

namespace monitor::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using testsupport::TempFolder;

// Sorted because directory_iterator gives no fixed order. Files would be listed along with
// folders, and a missing folder throws, so the test then fails instead of seeing an empty list.
std::vector<std::string> folderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A client site as the site list file stores it: an administrator's login with its password, and
// channel 1 in use.
SiteLinkRecord storedSite(std::string name) {
    return testsupport::withFormats(
        testsupport::clientSiteRecord(std::move(name), "10.0.0.1", 5001, "zovu", "secret"),
        {testsupport::formatEntry(1, 100, 2, 20)});
}

// ---- watchdog ----

struct StatePoint {
    // The points of a case must stand in rising order of time, since the last one reached decides
    // the state. State 0 is no connection, 1 is connected and 2 is a server that listens without
    // an instrument.
    std::chrono::milliseconds from;  // time since the attempt started
    int state;
};

// One scripted attempt and what must be seen at its end. The script changes only the link's state
// and the clock, so the boxes, the pane and the frames all come from the document's own decisions.
struct WatchdogCase {
    const char* name;
    SiteProtocol protocol;
    std::string user;                  // "zovu": administrator session
    std::vector<StatePoint> states;    // the link's state from each point on
    std::chrono::milliseconds runFor;  // ticks every 100 ms up to here
    std::vector<int> boxes;            // string ids shown, in order
    bool stillWatching;
    std::string pane;    // pane 2 at the end
    std::size_t frames;  // frames sent (the query-all sequence in an administrator session)
};

class WatchdogTest : public DocumentFixture {};

// The limits are tested from both sides: a server may fail to listen for 60 s and a client may
// stay unconnected for 120 s without a box, while the longer runs must end in exactly one. A
// server that has begun to listen may wait for its instrument without limit, as the first row
// shows with 200 s.
TEST_F(WatchdogTest, TableOfAttemptsInBothModes) {
    const std::vector<WatchdogCase> cases = {
        {"server listens at 0.5 s, nobody connects",
         SiteProtocol::Server,
         "",
         {{0ms, 0}, {500ms, 2}},
         200s,
         {},
         true,
         "等待用户连接...",
         0},
        {"server listens, then the instrument connects (active send: administrator)",
         SiteProtocol::Server,
         "",
         {{0ms, 0}, {500ms, 2}, {3s, 1}},
         4s,
         {},
         false,
         "已经建立连接!",
         57},
        {"server not listening for 60 s: still waiting",
         SiteProtocol::Server,
         "",
         {{0ms, 0}},
         60s,
         {},
         true,
         "准备在6001端口接收数据...",
         0},
        {"server not listening for 61 s", SiteProtocol::Server, "", {{0ms, 0}}, 200s, {311}, false, "", 0},
        {"client logged in at 10 s, administrator",
         SiteProtocol::Client,
         "zovu",
         {{0ms, 0}, {10s, 1}},
         11s,
         {},
         false,
         "已经建立连接!",
         57},
        {"client logged in at 10 s, no administrator",
         SiteProtocol::Client,
         "guest",
         {{0ms, 0}, {10s, 1}},
         11s,
         {},
         false,
         "已经建立连接!",
         0},
        {"client not connected for 120 s: still waiting",
         SiteProtocol::Client,
         "zovu",
         {{0ms, 0}},
         120s,
         {},
         true,
         "正在连接192.168.1.10...",
         0},
        {"client not connected for 121 s",
         SiteProtocol::Client,
         "zovu",
         {{0ms, 0}},
         300s,
         {269},
         false,
         "",
         0},
    };
    for (const WatchdogCase& c : cases) {
        SCOPED_TRACE(c.name);
        log.events.clear();
        ui.reset();
        makeDocument();
        // Server rows have no user name. Active send alone makes theirs an administrator session,
        // which is why the second row expects the 57 query-all frames.
        const bool activeSend = c.protocol == SiteProtocol::Server;
        choose(addSite(makeSite("S1", c.protocol, c.user)), 2, activeSend);
        ASSERT_TRUE(doc->linkRunning());
        ASSERT_TRUE(doc->watchdogActive());
        EXPECT_EQ(ui.hints.back(), ViewHint::AttemptStarted);
        // Frames from before the first tick must not count towards the number the case expects.
        link->frames.clear();

        const auto start = clock.now;
        for (auto t = 0ms; t <= c.runFor; t += 100ms) {
            clock.now = start + t;
            // The last point reached wins. With points at 0 ms, 500 ms and 3 s, the tick at 3000
            // ms passes all three and leaves state 1, while the tick at 2900 ms stops at state 2.
            // The state is set before the timer call, so that tick already sees it.
            for (const StatePoint& p : c.states) {
                if (t >= p.from) link->state = p.state;
            }
            doc->OnConnectTimer();
        }
        std::vector<int> boxIds;
        for (const ShownBox& b : ui.boxes) boxIds.push_back(b.stringId);
        EXPECT_EQ(boxIds, c.boxes);
        EXPECT_EQ(doc->watchdogActive(), c.stillWatching);
        // The hint goes out once when watching ends, whether by success or by time-out, and not at
        // all while the document still watches.
        EXPECT_EQ(std::count(ui.hints.begin(), ui.hints.end(), ViewHint::WatchdogDone),
                  c.stillWatching ? 0 : 1);
        EXPECT_EQ(ui.panes[kConnectionPane], c.pane);
        EXPECT_EQ(link->frames.size(), c.frames);
        if (!c.boxes.empty()) {
            EXPECT_EQ(ui.boxes[0].text, c.protocol == SiteProtocol::Server
                                            ? "在6001端口建立服务器失败"
                                            : "连接超时！请检查网络和连接参数！");
            EXPECT_TRUE(doc->linkRunning());  // the thread keeps retrying until the user stops it
        }
    }
}

// Stopping by hand must end the watch as well as the link. If the watch went on, its time-out box
// would appear long after the user had given up the attempt.
TEST_F(WatchdogTest, AnAttemptTheUserStopsIsNotWatchedAnyFurther) {
    for (const SiteProtocol protocol : {SiteProtocol::Server, SiteProtocol::Client}) {
        SCOPED_TRACE(static_cast<int>(protocol));
        ui.reset();
        makeDocument();
        choose(addSite(makeSite("S1", protocol, "zovu")), 2);
        // The two modes are stopped in different phases: the server while it listens for an
        // instrument, the client while it is still trying to connect.
        link->state = protocol == SiteProtocol::Server ? 2 : 0;
        doc->OnConnectTimer();  // server: listening, the time-out no longer counts
        ASSERT_TRUE(doc->watchdogActive());
        doc->OnConnectDisconnect();
        EXPECT_FALSE(doc->linkRunning());
        EXPECT_FALSE(doc->watchdogActive());
        // The order is part of the check: the link is reported stopped before the watch is
        // reported done.
        EXPECT_EQ(ui.hints[ui.hints.size() - 2], ViewHint::LinkStopped);
        EXPECT_EQ(ui.hints.back(), ViewHint::WatchdogDone);
        EXPECT_EQ(ui.panes[kConnectionPane], "");
        // 3000 ticks of 100 ms go well past both limits, 60 s and 120 s, so a watch that was still
        // alive would show its box here.
        for (int i = 0; i < 3000; ++i) {  // 300 s of ticks, in case the adapter's timer 5 still runs
            clock.advance(100ms);
            doc->OnConnectTimer();
            doc->OnStatusTimer();
        }
        EXPECT_TRUE(ui.boxes.empty());
        EXPECT_EQ(ui.panes[kConnectionPane], "");
    }
}

// A refused password is an answer and not a silence, so the watchdog ends early and without a box.
// The refusal text must then outlast both timers, because the link keeps retrying and neither the
// plain connecting text nor the time-out may replace it.
TEST_F(WatchdogTest, ARefusedLoginIsNamedAtOnceAndNoTimeOutBoxFollows) {
    makeDocument();
    choose(addSite(makeSite("C1", SiteProtocol::Client, "zovu")), 2);
    doc->OnConnectTimer();
    doc->OnStatusTimer();
    EXPECT_EQ(ui.panes[kConnectionPane], "正在连接192.168.1.10...");
    link->loginRefused = true;  // the instrument answered the password with a 4xx/5xx reply
    // The status timer puts the text in the pane, and the connect timer after it ends the watch.
    // The pane is checked after both, since the end of the watch must not clear the refusal.
    doc->OnStatusTimer();
    EXPECT_EQ(ui.panes[kConnectionPane], "登录被拒绝：用户名或密码错误");
    doc->OnConnectTimer();
    EXPECT_FALSE(doc->watchdogActive());
    EXPECT_EQ(ui.panes[kConnectionPane], "登录被拒绝：用户名或密码错误");
    for (int i = 0; i < 3000; ++i) {  // 300 s of both timers while the link keeps retrying
        clock.advance(100ms);
        doc->OnConnectTimer();
        doc->OnStatusTimer();
    }
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(doc->linkRunning());
    EXPECT_EQ(ui.panes[kConnectionPane], "登录被拒绝：用户名或密码错误");
    EXPECT_TRUE(link->frames.empty());  // nothing is queried without a connection

    // A later attempt that logs in: the connected text.
    link->loginRefused = false;
    // The watchdog has already ended, so the status timer alone has to notice this login and
    // replace the refusal text.
    link->state = 1;
    doc->OnStatusTimer();
    EXPECT_EQ(ui.panes[kConnectionPane], "已经建立连接!");
}

// ---- connection texts ----

TEST_F(DocumentFixture, ConnectionTextsFollowTheLinkState) {
    // One document goes through both modes, with the scripted state changed by hand between ticks.
    // The same state 0 has several texts: an attempt that never connected is still connecting, one
    // that had connected is interrupted, and a server that is not listening leaves the pane alone.
    makeDocument();
    const int client = addSite(makeSite("C1", SiteProtocol::Client));
    const int server = addSite(makeSite("S1", SiteProtocol::Server));

    choose(client, 2);
    EXPECT_EQ(ui.panes[kConnectionPane], "正在连接192.168.1.10...");
    EXPECT_EQ(ui.toolbarTimeClears, 1);  // the site changed: the time shown was the old site's
    EXPECT_EQ(ui.toolbarClears, 1);      // a connection starts
    doc->OnStatusTimer();
    EXPECT_EQ(ui.panes[kConnectionPane], "正在连接192.168.1.10...");
    link->state = 1;
    doc->OnStatusTimer();
    EXPECT_EQ(ui.panes[kConnectionPane], "已经建立连接!");
    // Without this tick the watch would still be on when the state falls back to 0, and the test
    // would not reach the case of a connection lost after success.
    doc->OnConnectTimer();  // success ends the attempt
    link->state = 0;        // the connection drops; the link thread reconnects
    doc->OnStatusTimer();
    EXPECT_EQ(ui.panes[kConnectionPane], "通信中断，重新连接中...");

    choose(server, 2);
    EXPECT_EQ(ui.panes[kConnectionPane], "准备在6001端口接收数据...");
    link->state = 2;
    doc->OnStatusTimer();
    EXPECT_EQ(ui.panes[kConnectionPane], "等待用户连接...");
    link->state = 0;
    // A marker no code writes, so an unwanted update of the pane cannot go unseen.
    ui.panes[kConnectionPane] = "kept";
    doc->OnStatusTimer();  // not listening: the pane stays as it is
    EXPECT_EQ(ui.panes[kConnectionPane], "kept");
    link->state = 1;
    doc->OnStatusTimer();  // the instrument connected: said in server mode too
    EXPECT_EQ(ui.panes[kConnectionPane], "已经建立连接!");
}

// Silence is measured from the last tick that saw the link's received counter change, and the pane
// shows it in whole seconds, rounded down. The link's state stays 1 throughout: the document
// reports the silence and leaves the connection to the link.
TEST_F(DocumentFixture, ASilentInstrumentIsShownAndLoggedWhileTheLinkKeepsItsReconnectTime) {
    TempFolder temp;
    DocumentSettings settings;
    settings.logFolder = temp.path();
    makeDocument(settings);
    for (const SiteProtocol protocol : {SiteProtocol::Client, SiteProtocol::Server}) {
        SCOPED_TRACE(protocol == SiteProtocol::Client ? "client" : "server");
        // The log is emptied for each mode, so the line counts at the end belong to one pass.
        for (const auto& entry : fs::directory_iterator(temp.path())) fs::remove(entry.path());
        choose(addSite(makeSite(protocol == SiteProtocol::Client ? "C1" : "S1", protocol)), 2);
        link->state = 1;
        link->connections = 1;
        const auto tick = [&](std::chrono::milliseconds span) {
            // A span is cut into steps of 300 ms, so 4500 ms makes 15 ticks. The clock moves
            // before the timers run, and a tick that sees new data therefore takes the time after
            // the step.
            for (auto t = 0ms; t < span; t += 300ms) {
                clock.advance(300ms);
                doc->OnConnectTimer();
                doc->OnStatusTimer();
            }
        };
        // Data every tick: connected.
        for (int i = 0; i < 10; ++i) {
            // The counter moves before the tick, so each of the ten ticks finds new data and the
            // silence starts from the last of them.
            ++link->received;
            tick(300ms);
        }
        EXPECT_EQ(ui.panes[kConnectionPane], "已经建立连接!");
        // Nothing arrives: connected for the first seconds, then the silence and its length.
        tick(4500ms);
        EXPECT_EQ(ui.panes[kConnectionPane], "已经建立连接!");
        // The silence is now 4.5 + 0.9 = 5.4 s and shows as 5. A further 60 s makes 65.4 s, shown
        // as 65.
        tick(900ms);
        EXPECT_EQ(ui.panes[kConnectionPane], "已经5秒没有收到仪器的数据");
        tick(60s);
        EXPECT_EQ(ui.panes[kConnectionPane], "已经65秒没有收到仪器的数据");
        EXPECT_TRUE(doc->linkRunning());  // the document leaves the reconnect to the link
        // Data again: the connected text, and one line each for the start and the end.
        ++link->received;
        tick(300ms);
        EXPECT_EQ(ui.panes[kConnectionPane], "已经建立连接!");
        const std::vector<std::string> lines = testsupport::logLines(temp.path());
        EXPECT_EQ(testsupport::countLines(lines, "No data from the instrument for 5 s"), 1);
        EXPECT_EQ(testsupport::countLines(lines, "Data from the instrument again after 65 s"), 1);
        EXPECT_EQ(lines.size(), 2u);
    }
}

// The link's problem text goes into the pane on the first tick that sees it, long before a
// time-out. In server mode it has to come back after the box as well, because the thread is still
// retrying and an empty pane would hide that.
TEST_F(DocumentFixture, AFailingAttemptIsNamedAtOnceInBothModesAndAfterTheListenBox) {
    makeDocument();
    const int client = addSite(makeSite("C1", SiteProtocol::Client));
    const int server = addSite(makeSite("S1", SiteProtocol::Server));
    choose(client, 2);
    link->problem = "cannot resolve nowhere.invalid: Name or service not known";
    doc->OnConnectTimer();
    EXPECT_EQ(
        ui.panes[kConnectionPane],
        "正在连接192.168.1.10（cannot resolve nowhere.invalid: Name or service not known），正在重试...");
    doc->OnStatusTimer();
    EXPECT_EQ(
        ui.panes[kConnectionPane],
        "正在连接192.168.1.10（cannot resolve nowhere.invalid: Name or service not known），正在重试...");

    choose(server, 2);
    EXPECT_EQ(ui.panes[kConnectionPane], "准备在6001端口接收数据...");
    link->problem = "Address already in use";
    doc->OnConnectTimer();  // the first tick that sees the refusal names it
    const std::string failing = "在6001端口建立服务器失败（Address already in use），正在重试...";
    EXPECT_EQ(ui.panes[kConnectionPane], failing);
    // 610 ticks of 100 ms make 61 s, just past the 60 s a server may fail to listen. The status
    // timer runs on each third tick, so the two timers interleave at 100 ms and 300 ms.
    for (int i = 0; i < 610; ++i) {
        clock.advance(100ms);
        doc->OnConnectTimer();
        if (i % 3 == 0) doc->OnStatusTimer();
    }
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].stringId, 311);
    // The link goes on retrying, and everything says so: the pane, the command (a click stops it,
    // no check mark), one thread.
    doc->OnStatusTimer();
    EXPECT_EQ(ui.panes[kConnectionPane], failing);
    EXPECT_TRUE(doc->linkRunning());
    EXPECT_EQ(doc->connectCommandState().textId, 149);
    EXPECT_FALSE(doc->connectCommandState().checked);
    // One start has no matching stop: changing from the client site to the server site stopped the
    // first link, and the time-out did not start a second one beside it.
    EXPECT_EQ(link->starts - link->stops, 1);  // one attempt at a time
    doc->OnConnectDisconnect();
    EXPECT_FALSE(doc->linkRunning());
    EXPECT_EQ(doc->connectCommandState().textId, 148);
    EXPECT_EQ(ui.panes[kConnectionPane], "");
}

// The query-all sequence must go out once for each connection. The first is the watchdog's, and
// later ones fall to the status timer, as the watchdog has ended by then. Sending it twice would
// double the traffic, and missing it would leave the values of a reconnected instrument unread.
TEST_F(DocumentFixture, EveryNewConnectionOfAnAdministratorSessionIsQueriedAndNamedInBothModes) {
    constexpr std::size_t kQueryAllFrames = 57;
    for (const SiteProtocol protocol : {SiteProtocol::Server, SiteProtocol::Client}) {
        SCOPED_TRACE(protocol == SiteProtocol::Server ? "server" : "client");
        ui.reset();
        makeDocument();
        choose(addSite(makeSite("S1", protocol, "zovu")), 2, protocol == SiteProtocol::Server);
        ASSERT_TRUE(doc->administratorSession());
        const auto tick = [&] {
            doc->OnConnectTimer();
            doc->OnStatusTimer();
        };
        // The first connection: the watchdog's success queries once, the status timer not again.
        link->state = 1;
        // The script raises the connection count along with the state, as the count tells a new
        // connection from one that merely goes on.
        link->connections = 1;
        tick();
        // The second tick on the same connection must add no frames.
        tick();
        EXPECT_EQ(link->frames.size(), kQueryAllFrames);
        EXPECT_EQ(ui.panes[kConnectionPane], "已经建立连接!");

        // The connection drops and the link reconnects: named and queried once more.
        link->state = protocol == SiteProtocol::Server ? 2 : 0;
        tick();
        EXPECT_EQ(ui.panes[kConnectionPane],
                  protocol == SiteProtocol::Server ? "等待用户连接..." : "通信中断，重新连接中...");
        link->state = 1;
        link->connections = 2;
        tick();
        tick();
        EXPECT_EQ(ui.panes[kConnectionPane], "已经建立连接!");
        // Two connections of 57 frames each make 114, although four ticks saw state 1.
        EXPECT_EQ(link->frames.size(), 2 * kQueryAllFrames);
        EXPECT_TRUE(ui.boxes.empty());
    }
}

// The time-out ends the watch but not the link, which may still succeed later. That late
// connection must be named and queried like any other, without the watchdog's help and without a
// second box.
TEST_F(DocumentFixture, AConnectionAfterTheWatchdogGaveUpIsNamedAndQueried) {
    constexpr std::size_t kQueryAllFrames = 57;
    for (const SiteProtocol protocol : {SiteProtocol::Server, SiteProtocol::Client}) {
        const bool server = protocol == SiteProtocol::Server;
        SCOPED_TRACE(server ? "server: a listen that failed for 61 s" : "client: no login for 121 s");
        ui.reset();
        makeDocument();
        choose(addSite(makeSite("S1", protocol, "zovu")), 2, server);
        // The bounds are inclusive: 611 ticks reach 61.1 s for the server and 1211 ticks reach
        // 121.1 s for the client, each just over its limit.
        for (int i = 0; i <= (server ? 610 : 1210); ++i) {
            clock.advance(100ms);
            doc->OnConnectTimer();
            doc->OnStatusTimer();
        }
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].stringId, server ? 311 : 269);
        EXPECT_FALSE(doc->watchdogActive());
        if (server) {
            link->state = 2;  // the port is free again: listening
            doc->OnStatusTimer();
            EXPECT_EQ(ui.panes[kConnectionPane], "等待用户连接...");
        }
        link->state = 1;
        link->connections = 1;
        doc->OnConnectTimer();
        doc->OnStatusTimer();
        EXPECT_EQ(ui.panes[kConnectionPane], "已经建立连接!");
        EXPECT_EQ(link->frames.size(), kQueryAllFrames);
        // One more tick on the same connection, to show that the sequence is not repeated.
        doc->OnStatusTimer();
        EXPECT_EQ(link->frames.size(), kQueryAllFrames);
        EXPECT_EQ(ui.boxes.size(), 1u);
    }
}

// ---- choosing a site ----

TEST_F(DocumentFixture, ChoosingTheConnectedSiteAgainRestartsNothing) {
    // A connection that is up must survive a second choice of its own site: no stop, no start and
    // no hint to the views. Once the link has fallen back to retrying, the same choice is taken as
    // a wish to try again and restarts it.
    makeDocument();
    const int s1 = addSite(makeSite("S1", SiteProtocol::Client));
    choose(s1, 2);
    link->state = 1;
    const int startsBefore = link->starts;
    const std::size_t hintsBefore = ui.hints.size();

    ui.onChooseSite = [&](const ConnectionManagerRequest& request) {
        EXPECT_EQ(request.currentSite, doc->sites()[0].get());
        EXPECT_EQ(request.linkState, 1);
        EXPECT_TRUE(request.linkRunning);
        // The dialog edits the document's own list. It runs twice, once through ChooseSite() and
        // once through OnConnectionManager(), so one site becomes three. The current site stays
        // valid while the vector grows, because the vector holds pointers to the sites.
        request.sites->push_back(std::make_unique<CQKSitelinkObj>(makeSite("NEW", SiteProtocol::Client)));
        return ConnectionChoice{2, s1, false};
    };
    EXPECT_EQ(doc->ChooseSite(), 0);
    doc->OnConnectionManager();
    EXPECT_EQ(link->starts, startsBefore);
    EXPECT_EQ(link->stops, 0);
    EXPECT_EQ(ui.hints.size(), hintsBefore);
    EXPECT_EQ(doc->sites().size(), 3u);  // the dialog's additions stay

    // While the link is still retrying (state 0) the same choice restarts it.
    link->state = 0;
    ui.onChooseSite = [&](const ConnectionManagerRequest&) { return ConnectionChoice{2, s1, false}; };
    doc->OnConnectionManager();
    EXPECT_EQ(link->stops, 1);
    EXPECT_EQ(link->starts, startsBefore + 1);
}

// A session is an administrator's if the site's user equals the configured name or if active send
// was chosen. The comparison minds case, so ZOVU is not zovu, and an empty user never matches,
// even when the configured name is empty too.
TEST_F(DocumentFixture, AdministratorSessionByUserNameOrActiveSend) {
    struct Case {
        std::string user;
        bool activeSend;
        std::string administrator;  // the setting
        bool expected;
    };
    const std::vector<Case> cases = {
        {"zovu", false, "zovu", true},  {"guest", false, "zovu", false}, {"guest", true, "zovu", true},
        {"zovu", false, "boss", false}, {"boss", false, "boss", true},   {"", false, "", false},
        {"ZOVU", false, "zovu", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user + " / " + c.administrator);
        ui.reset();
        DocumentSettings settings;
        settings.administratorUser = c.administrator;
        makeDocument(settings);
        const int index = addSite(makeSite("S1", SiteProtocol::Client, c.user));
        ui.onChooseSite = [&](const ConnectionManagerRequest&) {
            // Result 1 takes the site without connecting, so the session kind is settled by the
            // choice itself and not by the link.
            return ConnectionChoice{1, index, c.activeSend};
        };
        EXPECT_EQ(doc->ChooseSite(), 1);
        EXPECT_EQ(doc->administratorSession(), c.expected);
        EXPECT_EQ(doc->currentSite(), doc->sites()[0].get());
        EXPECT_EQ(ui.title, "S1");
        EXPECT_EQ(ui.statusPanelClears, 1);
    }
}

// The three refused choices are no result at all, an index past the end of a list of one, and
// index -1. The last two carry a valid result, so the index has to be checked before it is used.
TEST_F(DocumentFixture, NothingChosenChangesNothing) {
    makeDocument();
    addSite(makeSite("S1", SiteProtocol::Client));
    for (const ConnectionChoice choice :
         {ConnectionChoice{0, 0, false}, ConnectionChoice{2, 5, false}, ConnectionChoice{1, -1, false}}) {
        ui.onChooseSite = [=](const ConnectionManagerRequest&) { return choice; };
        doc->OnConnectionManager();
        EXPECT_EQ(doc->currentSite(), nullptr);
        EXPECT_TRUE(ui.hints.empty());
        EXPECT_FALSE(doc->linkRunning());
    }
}

// The dialog can delete the site whose link is running. The document must then drop its pointer to
// the site, and the link must work from the record copied at the start, since the site object is
// gone.
TEST_F(DocumentFixture, ADeletedCurrentSiteIsForgottenWhileTheLinkKeepsItsOwnCopy) {
    makeDocument();
    const SiteLinkRecord record = makeSite("S1", SiteProtocol::Client);
    choose(addSite(record), 2);
    ui.onChooseSite = [&](const ConnectionManagerRequest& request) {
        // The list is emptied without a call to forgetCurrentSite(), so the document has to find
        // out by itself that its current site is no longer in the list.
        request.sites->clear();
        return ConnectionChoice{0, -1, false};
    };
    doc->OnConnectionManager();
    EXPECT_EQ(doc->currentSite(), nullptr);
    ASSERT_TRUE(link->attached.has_value());
    EXPECT_EQ(*link->attached, record);
    doc->OnStatusTimer();  // uses the attached copy only
    doc->OnConnectTimer();
}

// Changing sites has a fixed order: the recorder stops first, then the link, and the channel
// groups are rebuilt last. The recorder and the link both work with the old groups, so rebuilding
// earlier would take the rings away beneath them.
TEST_F(DocumentFixture, ConnectionManagerStopsRecordingAndLinkThenRebuildsAndResets) {
    makeDocument();
    bool recording = false;
    // The hooks are, in order: whether a recording runs, how to stop it, and the two used when
    // formats change. Those two stay empty here because no format changes.
    doc->setRecorderHooks({[&] { return recording; },
                           [&] {
                               log.add("stop recording");
                               recording = false;
                           },
                           {},
                           {}});
    const int s1 = addSite(makeSite("S1", SiteProtocol::Client, "guest", 3, 2));
    SiteLinkRecord second = makeSite("S2", SiteProtocol::Client);
    // An empty format takes channel 2 out of use. The groups then number two, and the second has
    // channelIndex 2 (counted from zero), so a group's place in the list is not its channel's
    // index.
    second.formats[1] = ChannelFormat{};  // channels 1 and 3 only
    const int s2 = addSite(second);
    choose(s1, 2);
    EXPECT_EQ(monitor::DocumentChannelGroups(*doc).size(), 3u);
    EXPECT_EQ(doc->paramCache().stationNumber, 31073);
    EXPECT_EQ(doc->paramCache().sensorCount, 2);
    EXPECT_EQ(doc->paramCache().latitude, -99999.0F);
    EXPECT_EQ(doc->paramCache().ipAddress.text(), "192.168.1.10");
    EXPECT_TRUE(doc->saveModeEnabled());
    recording = true;
    EXPECT_FALSE(doc->saveModeEnabled());

    log.events.clear();
    // A value that no site carries: finding 31073 again afterwards proves that the choice reset
    // the cache.
    doc->paramCache().stationNumber = 7;
    choose(s2, 1);
    // Hint 103 announces the rebuilt groups and comes last, when the new ones are in place. Result
    // 1 was chosen, so no start follows.
    EXPECT_EQ(log.events, (std::vector<std::string>{"connection manager", "stop recording", "stop",
                                                    "hint 105", "hint 107", "hint 103"}));
    EXPECT_FALSE(doc->linkRunning());
    ASSERT_EQ(monitor::DocumentChannelGroups(*doc).size(), 2u);
    EXPECT_EQ(monitor::DocumentChannelGroups(*doc)[1]->channelIndex, 2);
    EXPECT_EQ(doc->paramCache().stationNumber, 31073);
    EXPECT_TRUE(doc->saveModeEnabled());
}

// ---- connect and disconnect ----

TEST_F(DocumentFixture, ConnectDisconnectStopsARetryingLinkAndTheMenuSaysSo) {
    // The command's text follows whether the link thread runs, and its check mark follows whether
    // it is connected. A retrying link therefore reads 149 without a mark, and a click on it
    // disconnects.
    makeDocument();
    EXPECT_FALSE(doc->connectCommandState().enabled);
    choose(addSite(makeSite("S1", SiteProtocol::Client)), 1);
    ConnectCommandState menu = doc->connectCommandState();
    EXPECT_TRUE(menu.enabled);
    EXPECT_EQ(menu.textId, 148);
    EXPECT_FALSE(menu.checked);

    doc->OnConnectDisconnect();
    EXPECT_TRUE(doc->linkRunning());
    EXPECT_EQ(doc->connectCommandState().textId, 149);  // a click now disconnects, also while retrying
    EXPECT_FALSE(doc->connectCommandState().checked);
    link->state = 1;
    EXPECT_TRUE(doc->connectCommandState().checked);
    link->state = 0;  // retrying
    doc->OnConnectDisconnect();
    EXPECT_FALSE(doc->linkRunning());
    EXPECT_EQ(link->stops, 1);
    EXPECT_EQ(doc->StopLink(), 0);  // nothing runs any more
}

TEST_F(DocumentFixture, NoLinkObjectMeansNoConnectionAndEverySendFails) {
    // Set before the document is made, so that the scripted factory has nothing to give it.
    refuseLink = true;
    makeDocument();
    EXPECT_EQ(link, nullptr);  // the factory made none
    choose(addSite(makeSite("S1", SiteProtocol::Client)), 2);
    EXPECT_FALSE(doc->linkRunning());
    EXPECT_EQ(doc->StartConnection(), 0);
    EXPECT_FALSE(doc->watchdogActive());
    EXPECT_EQ(doc->GetLinkState(), 0);
    EXPECT_EQ(doc->SendCommand(0xB000, -1), 0);
    // The one box belongs to the failed send. The two attempts to connect before it stayed silent.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].stringId, 242);
}

// Queries need a running link in state 1 or 2, and administrator commands also need an
// administrator session. State 2 counts although no instrument is there yet, so a query may still
// fail when it is sent.
TEST_F(DocumentFixture, UpdateRulesFollowTheStateAndTheSession) {
    makeDocument();
    EXPECT_FALSE(doc->OnUpdateQueryCommand());
    const int guest = addSite(makeSite("G", SiteProtocol::Client, "guest"));
    const int admin = addSite(makeSite("A", SiteProtocol::Client, "zovu"));
    choose(guest, 2);
    struct Row {
        int state;
        bool query;
    };
    for (const Row row : {Row{0, false}, Row{1, true}, Row{2, true}}) {
        link->state = row.state;
        EXPECT_EQ(doc->OnUpdateQueryCommand(), row.query) << row.state;
        EXPECT_FALSE(doc->OnUpdateAdminCommand()) << row.state;
    }
    choose(admin, 2);
    link->state = 1;
    EXPECT_TRUE(doc->OnUpdateAdminCommand());
    // The script last set state 1, so the rules must also ask whether the link runs and not trust
    // the state alone.
    doc->StopLink();
    EXPECT_FALSE(doc->OnUpdateQueryCommand());  // a stopped link enables nothing
    EXPECT_FALSE(doc->OnUpdateAdminCommand());
}

// ---- the send path ----

TEST_F(DocumentFixture, SendPathFramesPromptRestartAndTheRestartFlag) {
    makeDocument();
    // The argument -1 means none: this frame has no payload, whereas ConfirmAndSend below sends a
    // zero word, described as A028 0000.
    EXPECT_EQ(doc->SendCommand(0xB075, -1), 1);
    // 0x12345 is cut to 0x2345 and goes out low byte first, as 45 23.
    EXPECT_EQ(doc->SendCommand(0xA055, 0x12345), 1);  // the argument's low 16 bits
    EXPECT_EQ(doc->SendRestart(), 1);
    EXPECT_EQ(describeFrame(link->frames.back()), "A078");
    // The code 0xA078 also stands low byte first, as 78 A0. The whole frame is fixed byte by byte,
    // so a change in the framing shows here.
    EXPECT_EQ(link->frames.back(),
              (std::vector<std::uint8_t>{0xBF, 0x13, 0x97, 0x74, 0x78, 0xA0, 0x02, 0x00, 0x97, 0xE4}));
    // The answers are used in order: the first prompt is accepted and its frame sent, the second
    // is declined, returns 0 and leaves no frame.
    ui.promptAnswers = {true, false};
    EXPECT_EQ(doc->ConfirmAndSend(0xA028, "停止标定？"), 1);
    EXPECT_EQ(doc->ConfirmAndSend(0xA050, "开始调零？"), 0);
    EXPECT_EQ(ui.prompts, (std::vector<std::string>{"停止标定？", "开始调零？"}));
    EXPECT_EQ(framesSent(), (std::vector<std::string>{"B075", "A055 4523", "A078", "A028 0000"}));
    EXPECT_TRUE(ui.boxes.empty());

    // The restart flag moves only when the setting went out.
    InstrumentFrame zone(0xA075);
    zone.payload().zeros(10).i16(-8);
    EXPECT_EQ(doc->SendSetting(0xA075, zone.bytes()), 1);
    EXPECT_EQ(doc->paramFields().restartFlag, RestartFlag::AskAfterNextReply);
    // When it goes out, this setting moves the flag to Nothing. Failing it first, with the flag at
    // AskAfterNextReply, makes a change made too early visible.
    InstrumentFrame station(0xA000);
    station.payload().zeros(128);
    link->failAll = true;
    EXPECT_EQ(doc->SendSetting(0xA000, station.bytes()), 0);
    EXPECT_EQ(doc->paramFields().restartFlag, RestartFlag::AskAfterNextReply);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].stringId, 242);
    link->failAll = false;
    EXPECT_EQ(doc->SendSetting(0xA000, station.bytes()), 1);
    EXPECT_EQ(doc->paramFields().restartFlag, RestartFlag::Nothing);
}

TEST_F(DocumentFixture, ListeningWithoutAnInstrumentEnablesQueriesThatFailWithOneBoxEach) {
    makeDocument();
    choose(addSite(makeSite("S1", SiteProtocol::Server)), 2);
    link->state = 2;
    link->failAll = true;
    ASSERT_TRUE(doc->OnUpdateQueryCommand());
    // The command goes on after a failed send: its three queries each fail and show their own box.
    doc->OnQueryCommand(kCmdQueryDataManagement);
    EXPECT_EQ(ui.boxes.size(), 3u);
}

TEST_F(DocumentFixture, StatusInfoSwitchToggles) {
    makeDocument();
    EXPECT_TRUE(doc->statusDisplayOn());
    doc->OnShowStatusInfo();
    EXPECT_FALSE(doc->statusDisplayOn());
    doc->OnShowStatusInfo();
    EXPECT_TRUE(doc->statusDisplayOn());
}

// ---- format changes of a server-mode instrument ----

TEST_F(DocumentFixture, FormatsTheInstrumentSwitchedToRebuildTheGroups) {
    makeDocument();
    choose(addSite(makeSite("S1", SiteProtocol::Server)), 2);
    ASSERT_EQ(monitor::DocumentChannelGroups(*doc)[0]->blocksPerSecond, 5);
    ChannelFormats formats = link->attached->formats;
    // The fields are channel, rate, phases, samples per block and blocks per second. The last is
    // the rate over the block size: 500 / 100 = 5 here and 100 / 100 = 1 in the next line.
    formats[0] = ChannelFormat{1, 500, 1, 100, 5};
    formats[1] = ChannelFormat{2, 100, 2, 100, 1};
    link->formatChange = formats;
    ui.hints.clear();
    doc->OnStatusTimer();
    EXPECT_EQ(link->groupChanges, 1);
    EXPECT_EQ(ui.hints, (std::vector<ViewHint>{ViewHint::GroupsRebuilt}));
    ASSERT_EQ(monitor::DocumentChannelGroups(*doc).size(), 3u);
    EXPECT_EQ(monitor::DocumentChannelGroups(*doc)[1]->blocksPerSecond, 1);
    // At one block per second, 60 nodes hold one minute of data.
    EXPECT_EQ(monitor::DocumentChannelGroups(*doc)[1]->sampleRing.nodeCount(), 60u);
    EXPECT_EQ(doc->currentSite()->record.formats, formats);
    doc->OnStatusTimer();  // taken once
    EXPECT_EQ(link->groupChanges, 1);
}

// A format change replaces the rings a recorder reads from, so it is given two chances to empty
// the old ones and is then moved to the new ones. The second chance catches blocks that arrived
// between the first and the moment the link's routing is locked.
TEST_F(DocumentFixture, ARecordingGoesOnAcrossTheRebuildWhenTheInstrumentChangesItsFormats) {
    makeDocument();
    bool recording = true;
    bool followSucceeds = true;
    doc->setRecorderHooks(
        {[&] { return recording; },
         [&] {
             log.add("stop recording");
             recording = false;
         },
         [&] {
             // Once before the rebuild, once inside the link's routing lock.
             log.add("take old rings " + std::to_string(link->groupChanges) + " " +
                     std::to_string(monitor::DocumentChannelGroups(*doc)[0]->blocksPerSecond));
         },
         [&] {
             log.add("follow new rings " +
                     std::to_string(monitor::DocumentChannelGroups(*doc)[0]->blocksPerSecond));
             recording = followSucceeds;
             return followSucceeds;
         }});
    choose(addSite(makeSite("S1", SiteProtocol::Server)), 2);
    // The choice above can run the stop hook, which clears the flag, so it is set again for the
    // part under test.
    recording = true;
    ChannelFormats formats = link->attached->formats;
    formats[0] = ChannelFormat{1, 200, 2, 20, 10};
    link->formatChange = formats;
    log.events.clear();
    doc->OnStatusTimer();
    // Both readings still see the old 5 blocks per second. The number before it is the count of
    // group changes the link has made, 0 and then 1. The new groups show 200 / 20 = 10 once the
    // views have had their hint.
    EXPECT_EQ(log.events, (std::vector<std::string>{"take old rings 0 5", "take old rings 1 5", "hint 103",
                                                    "follow new rings 10"}));
    EXPECT_TRUE(recording);
    EXPECT_TRUE(ui.boxes.empty());

    // A recorder that cannot go on says so.
    followSucceeds = false;
    formats[0] = ChannelFormat{1, 100, 2, 20, 5};
    link->formatChange = formats;
    doc->OnStatusTimer();
    EXPECT_FALSE(recording);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, kRecordingEndedOnFormatChangeText);
}

// ---- save mode and data folders ----

TEST(DataDirectories, ChannelFoldersAndRefusedNames) {
    TempFolder temp;
    const fs::path data = temp.path() / "data";
    struct Case {
        int chSum;
        std::vector<std::string> folders;
    };
    for (const Case& c : {Case{6, {"01", "02", "03", "07", "08", "09"}}, Case{3, {"01", "02", "03"}},
                          Case{1, {"01"}}, Case{0, {}}}) {
        SCOPED_TRACE(c.chSum);
        SiteLinkRecord site =
            makeSite("台站" + std::to_string(c.chSum), SiteProtocol::Client, "u", c.chSum, 1);
        const DataFolderResult result = CreateDataDirectories(data, &site);
        EXPECT_TRUE(result.ok) << result.detail;
        EXPECT_EQ(folderNames(data / site.name), c.folders);
        EXPECT_TRUE(CreateDataDirectories(data, &site).ok);  // existing folders are kept
    }
    // An absurd count from a damaged record must not make folders without end: the numbers stop at
    // 99, the last that fits two digits.
    EXPECT_EQ(channelFolderNumbers(100000).size(), 99u);

    const fs::path inner = temp.path() / "a" / "b";
    // The data folder lies one level down, so that a name such as ../x that escaped it would leave
    // its folder in a, where the check below looks for it.
    fs::create_directories(inner);
    // Names that climb out, hold a separator or control character, or are empty. An absolute name
    // matters because joining a path with /abs drops the path before it. The embedded zero needs
    // the length of 5, as the literal would otherwise end at nul.
    const std::vector<std::string> refused = {
        "..", ".", "../x", "x/..", "a\\b", "/abs", "tab\tname", "del\x7F", std::string("nul\0x", 5), ""};
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        SiteLinkRecord site = makeSite(name, SiteProtocol::Client);
        const DataFolderResult result = CreateDataDirectories(inner, &site);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.detail.empty());
        EXPECT_TRUE(folderNames(inner).empty());
        EXPECT_EQ(folderNames(temp.path() / "a"), (std::vector<std::string>{"b"}));
    }
    // Without a site the data folder alone is made, and that is a success.
    EXPECT_TRUE(CreateDataDirectories(temp.path() / "only", nullptr).ok);
    EXPECT_TRUE(fs::is_directory(temp.path() / "only"));
}

TEST(DataDirectories, ALinkPlantedAsTheSiteFolderIsRefusedWithAClearError) {
    TempFolder temp;
    const fs::path data = temp.path() / "data";
    const fs::path victim = temp.path() / "victim";
    fs::create_directories(data);
    fs::create_directory(victim);
    SiteLinkRecord site = makeSite("台站", SiteProtocol::Client, "u", 3, 1);
    // Following this link would put the channel folders in victim, outside the data folder. That
    // victim is still empty at the end shows that the refusal came before any folder was made.
    fs::create_directory_symlink(victim, data / site.name);
    const DataFolderResult result = CreateDataDirectories(data, &site);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.detail.find((data / site.name).string() + " is a symbolic link; it is not followed"),
              std::string::npos)
        << result.detail;
    EXPECT_TRUE(folderNames(victim).empty());
}

// Choosing a site already makes its folders under the current data folder. The save-mode command
// must do the same for a new one, or the recorder would find no place for the current site's
// channels.
TEST_F(DocumentFixture, SaveModeStoresTheSettingsAndMakesTheNewFolders) {
    TempFolder temp;
    DocumentSettings settings;
    settings.appFolder = temp.path();
    settings.dataFolder = temp.path() / "data";
    settings.saveMode = 1;
    makeDocument(settings);
    choose(addSite(makeSite("S1", SiteProtocol::Client, "u", 6)), 1);
    EXPECT_EQ(folderNames(temp.path() / "data" / "S1"),
              (std::vector<std::string>{"01", "02", "03", "07", "08", "09"}));

    // The dialog is filled with the settings in force even when it is cancelled, and a cancel
    // stores nothing.
    doc->OnSaveMode();  // cancelled
    ASSERT_TRUE(ui.saveModeShown.has_value());
    EXPECT_EQ(*ui.saveModeShown, (SaveModeSettings{(temp.path() / "data").string(), 1, 0}));
    EXPECT_TRUE(ui.stored.empty());

    // Same folder, other values: the settings are stored all the same.
    ui.saveModeAnswer = SaveModeSettings{(temp.path() / "data").string(), 0, 1};
    doc->OnSaveMode();
    ASSERT_EQ(ui.stored.size(), 1u);
    EXPECT_EQ(doc->saveModeSettings(), *ui.saveModeAnswer);

    const fs::path other = temp.path() / "Data";  // differs only in case: another folder here
    ui.saveModeAnswer = SaveModeSettings{other.string(), 0, 1};
    doc->OnSaveMode();
    EXPECT_EQ(ui.stored.size(), 2u);
    EXPECT_EQ(doc->settings().dataFolder, other);
    EXPECT_EQ(folderNames(other / "S1").size(), 6u);
}

TEST(PlenvarDocSiteList, TheSiteListIsReadOnce) {
    TempFolder temp;
    fs::create_directories(temp.path() / "cfg");
    // The stream is a temporary, so the file is closed at the end of this statement and complete
    // before it is read.
    std::ofstream(siteListPath(temp.path()), std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<ROOT>\r\n"
           "<ORVA id=\"0\" name=\"S1\" protocol=\"1\" ip_addr=\"10.0.0.1\" cmd_port=\"5001\" user=\"zovu\" "
           "password=\"plain\" ch_sum=\"3\" sens_sum=\"1\" bfreq_chn=\"0\">\r\n"
           "<DATAFMT chn_id=\"1\" samp=\"100\" phase=\"2\" "
           "data_cnt=\"20\"></DATAFMT>\r\n</ORVA>\r\n</ROOT>\r\n";
    protect::SecretProtector protector(temp.path() / "key" / "protect.key");
    SiteListFile file(siteListPath(temp.path()), protector);
    EventLog log;
    ScriptedDocumentUi ui(log);
    DocumentSettings settings;
    settings.appFolder = temp.path();
    CPlenvarDoc doc(ui, settings, &file, {});
    EXPECT_FALSE(doc.ready());
    EXPECT_EQ(doc.OnNewDocument(), 1);
    EXPECT_TRUE(doc.ready());
    // A second call must return success without reading again. Otherwise the site would be listed
    // twice, or edits made since would be lost.
    EXPECT_EQ(doc.OnNewDocument(), 1);
    ASSERT_EQ(doc.sites().size(), 1u);
    EXPECT_EQ(doc.sites()[0]->record.password, "plain");
    EXPECT_EQ(doc.paramCache().componentCount, 3);
    EXPECT_EQ(doc.paramCache().subnetMask.text(), "255.255.255.0");
}

TEST(PlenvarDocSiteList, ADamagedSiteListIsToldInABoxNamingTheKeptCopy) {
    TempFolder temp;
    fs::create_directories(temp.path() / "cfg");
    const std::string damaged =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<ROOT>\r\n<ORVA name=\"A\"";
    std::ofstream(siteListPath(temp.path()), std::ios::binary) << damaged;
    protect::SecretProtector protector(temp.path() / "key" / "protect.key");
    SiteListFile file(siteListPath(temp.path()), protector);
    EventLog log;
    ScriptedDocumentUi ui(log);
    DocumentSettings settings;
    settings.appFolder = temp.path();
    CPlenvarDoc doc(ui, settings, &file, {});
    doc.OnNewDocument();
    // The second call must not repeat the box.
    doc.OnNewDocument();
    EXPECT_TRUE(doc.sites().empty());
    ASSERT_EQ(ui.boxes.size(), 1u);
    const fs::path kept = siteListPath(temp.path()).string() + ".bad";
    EXPECT_EQ(ui.boxes[0].text, std::string(kSiteListDamagedText) + "\n" +
                                    siteListPath(temp.path()).string() + "\n" +
                                    std::string(kSiteListKeptText) + "\n" + kept.string());
    // The kept copy has to be the damaged file byte for byte, since it may be all the user has
    // left to recover sites from.
    std::ifstream in(kept, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);

    // No file at all (a first start): nothing to tell.
    TempFolder fresh;
    // A list file that does not exist is an ordinary start and not damage, so the two cases must
    // be told apart.
    SiteListFile none(siteListPath(fresh.path()), protector);
    ScriptedDocumentUi quiet(log);
    CPlenvarDoc first(quiet, settings, &none, {});
    first.OnNewDocument();
    EXPECT_TRUE(quiet.boxes.empty());
}

// A key file that others may read: the box says which file, its mode and what to do; nothing
// else changes (the list is not read, the sites start empty).
TEST(PlenvarDocSiteList, AKeyFileOpenToOthersIsToldWithItsModeAndWhatToDo) {
    TempFolder temp;
    fs::create_directories(temp.path() / "cfg");
    const fs::path key = temp.path() / "key" / "protect.key";
    {
        // The first writer makes the key file and the list, and its scope ends before the
        // permissions change. The protector made afterwards therefore meets the key file as others
        // left it.
        protect::SecretProtector protector(key);
        SiteListFile writer(siteListPath(temp.path()), protector);
        const SiteList sites = testsupport::siteListOf({storedSite("S1")});
        ASSERT_EQ(writer.WriteSiteList(sites), 1);
    }
    // This replaces the whole mode and throws if the key file is missing, so the test cannot pass
    // for want of a key.
    fs::permissions(key, fs::perms(0644));
    protect::SecretProtector protector(key);
    SiteListFile file(siteListPath(temp.path()), protector);
    EventLog log;
    ScriptedDocumentUi ui(log);
    DocumentSettings settings;
    settings.appFolder = temp.path();
    CPlenvarDoc doc(ui, settings, &file, {});
    doc.OnNewDocument();
    EXPECT_TRUE(doc.sites().empty());
    ASSERT_EQ(ui.boxes.size(), 1u);
    const fs::path kept = siteListPath(temp.path()).string() + ".bad";
    EXPECT_EQ(ui.boxes[0].text,
              std::string(kSiteListKeyUnusableText) + "\n" + siteListPath(temp.path()).string() +
                  "\n密钥文件" + key.string() +
                  "的权限是0644，其他用户也能读取它，已保存的密码可能已被他人读取。"
                  "请删除这个密钥文件（下次保存时会生成新的密钥），然后重新输入各台站的密码。\n" +
                  std::string(kSiteListKeptText) + "\n" + kept.string());
}

// A day log that the session cannot write (today's file replaced by a link) is told once in the
// status bar's first pane; the session goes on.
TEST(PlenvarDocDayLog, ALogThatCannotBeWrittenIsToldOnceInTheStatusBar) {
    TempFolder temp;
    EventLog log;
    ScriptedDocumentUi ui(log);
    DocumentSettings settings;
    settings.appFolder = temp.path();
    settings.logFolder = temp.path() / "log";
    fs::create_directories(settings.logFolder);
    const fs::path today = dayLogPath(settings.logFolder, kDayLogExtension, std::time(nullptr));
    // The target does not exist. Writing through the link would create it, which the last check of
    // the test would notice.
    fs::create_symlink(temp.path() / "elsewhere", today);
    CPlenvarDoc doc(ui, settings, nullptr, {});
    doc.OnNewDocument();
    doc.OnStatusTimer();
    // Uses count() and not [], which would add an empty entry to the map and spoil the later
    // count.
    EXPECT_EQ(ui.panes.count(kDayLogNoticePane), 0u);  // nothing failed yet

    // Two failed writes and two ticks must still give one notice. The history of pane texts is
    // counted, as the pane's last text alone would not show a repeat.
    EXPECT_EQ(WriteDayLog(settings.logFolder, "Data interrupt!"), 0);
    WriteDayLog(settings.logFolder, "Data restore!");
    doc.OnStatusTimer();
    doc.OnStatusTimer();
    ASSERT_EQ(ui.panes.count(kDayLogNoticePane), 1u);
    EXPECT_EQ(ui.panes[kDayLogNoticePane],
              "日志文件" + today.string() + "不能写入（它是一个符号链接），日志将不完整。");
    EXPECT_EQ(std::count(ui.paneHistory.begin(), ui.paneHistory.end(), ui.panes[kDayLogNoticePane]), 1);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_FALSE(fs::exists(temp.path() / "elsewhere"));
}

// The box is a question here. Yes brings back the two sites with their passwords and mends the
// list on disk, while no starts with an empty list. In both cases the backup must stay as it was,
// as it is the last good copy.
TEST(PlenvarDocSiteList, ADamagedListBesideAGoodBackupOffersTheBackup) {
    for (const bool restore : {true, false}) {
        SCOPED_TRACE(restore ? "restore taken" : "restore declined");
        TempFolder temp;
        fs::create_directories(temp.path() / "cfg");
        protect::SecretProtector protector(temp.path() / "key" / "protect.key");
        const fs::path list = siteListPath(temp.path());
        {
            SiteListFile writer(list, protector);
            const SiteList sites = testsupport::siteListOf({storedSite("S1"), storedSite("S2")});
            ASSERT_EQ(writer.WriteSiteList(sites), 1);
            // The list is written twice so that a backup stands beside it before the list itself
            // is cut short below.
            ASSERT_EQ(writer.WriteSiteList(sites), 1);
        }
        const fs::path bak = list.string() + ".bak";
        std::ifstream bakIn(bak, std::ios::binary);
        const std::string backup(std::istreambuf_iterator<char>(bakIn), {});
        std::ofstream(list, std::ios::binary | std::ios::trunc)
            << "<?xml version=\"1.0\"?>\r\n<ROOT>\r\n<ORVA";

        SiteListFile file(list, protector);
        EventLog log;
        ScriptedDocumentUi ui(log);
        ui.yesToBoxes = restore;
        DocumentSettings settings;
        settings.appFolder = temp.path();
        CPlenvarDoc doc(ui, settings, &file, {});
        doc.OnNewDocument();
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_NE(ui.boxes[0].text.find(std::string(kSiteListBackupGoodText) + "\n" + bak.string() + "\n2"),
                  std::string::npos)
            << ui.boxes[0].text;
        ASSERT_EQ(doc.sites().size(), restore ? 2u : 0u);
        if (restore) {
            EXPECT_EQ(doc.sites()[1]->record.name, "S2");
            EXPECT_EQ(doc.sites()[1]->record.password, "secret");
            SiteList reread;
            // A new file object reads from disk, so this proves that the restored list was written
            // back and does not live in the document alone.
            SiteListFile again(list, protector);
            EXPECT_EQ(again.LoadSiteList(reread), 1);
            EXPECT_EQ(reread.size(), 2u);
        }
        std::ifstream after(bak, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), backup);
    }
}

TEST(PlenvarDocSiteList, SitesWhosePasswordsCannotBeReadAreNamedOnceAndAskedForAtConnect) {
    TempFolder temp;
    fs::create_directories(temp.path() / "cfg");
    {
        // The passwords are protected with one key file and read with another, so the sites load
        // but their passwords do not.
        protect::SecretProtector firstUser(temp.path() / "first" / "protect.key");
        SiteListFile written(siteListPath(temp.path()), firstUser);
        SiteList sites;
        for (const char* name : {"S1", "S2"}) {
            SiteLinkRecord r = makeSite(name, SiteProtocol::Client, "zovu");
            r.sens_sum = 1;
            sites.push_back(std::make_unique<CQKSitelinkObj>(r));
        }
        ASSERT_EQ(written.WriteSiteList(sites), 1);
    }
    protect::SecretProtector otherUser(temp.path() / "other" / "protect.key");
    SiteListFile file(siteListPath(temp.path()), otherUser);
    EventLog log;
    ScriptedDocumentUi ui(log);
    ScriptedLink* link = nullptr;
    DocumentSettings settings;
    settings.appFolder = temp.path();
    settings.dataFolder = temp.path() / "data";
    // The document owns the link it gets from the factory. The raw pointer is kept for looking
    // into it and is good only as long as the document holds that link.
    CPlenvarDoc doc(ui, settings, &file, [&]() -> std::unique_ptr<DocumentLink> {
        auto made = std::make_unique<ScriptedLink>(log);
        link = made.get();
        return made;
    });
    doc.OnNewDocument();
    doc.OnNewDocument();
    ASSERT_EQ(ui.boxes.size(), 1u);  // told once, naming both sites
    EXPECT_EQ(ui.boxes[0].text, std::string(kPasswordsUnreadableText) + "\nS1\nS2");

    // Connecting asks for the password: Cancel (or nothing typed) starts nothing.
    ui.passwordAnswers = {std::nullopt, std::string()};
    ui.onChooseSite = [](const ConnectionManagerRequest&) { return ConnectionChoice{2, 0, false}; };
    doc.OnConnectionManager();
    EXPECT_FALSE(doc.linkRunning());
    EXPECT_EQ(ui.passwordPrompts, std::vector<std::string>{"台站S1保存的密码无法读取，请输入登录密码："});
    doc.OnConnectDisconnect();
    EXPECT_FALSE(doc.linkRunning());

    // The answer logs in for this connection; the site keeps its stored value for the file.
    ui.passwordAnswers = {std::string("typed")};
    doc.OnConnectDisconnect();
    ASSERT_TRUE(doc.linkRunning());
    ASSERT_TRUE(link->attached.has_value());
    EXPECT_EQ(link->attached->password, "typed");
    // The typed password goes into the link's copy of the record and not into the site. Were it
    // written to the site, the stored value would be lost at the next save, though its own key may
    // still read it.
    EXPECT_TRUE(doc.currentSite()->record.passwordUnreadable());
    // One prompt for each of the three attempts: cancelled, left empty and answered. An earlier
    // refusal is not remembered.
    EXPECT_EQ(ui.passwordsAsked.size(), 3u);
    EXPECT_EQ(ui.boxes.size(), 1u);
}

}  // namespace
}  // namespace monitor::testing
