// The station, system time and time zone dialogs end to end through the scripted runner.
#include <gtest/gtest.h>

#include <QDateTime>
#include <fstream>
#include <functional>
#include <optional>

#include "monitor/core/replies/reply_test_support.h"
#include "monitor/core/settings/local_time.h"
#include "monitor/ui/dialog_layer.h"
#include "monitor/ui/dialogs/station_param_dlg.h"
#include "monitor/ui/dialogs/system_time_dlg.h"
#include "monitor/ui/dialogs/time_zone_dlg.h"
#include "platform/text/gbk_codec.h"
#include "platform/ui/scripted_message_service.h"
#include "protocol/reply_payloads.h"
#include "setting_dialog_test.h"
#include "support/comma_locale.h"
#include "support/frame_check.h"
#include "support/qt_test_app.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes the station, system time and time zone dialogs from the cached state to the frame the
// settings build. A test fills the cache, by store() or by rendering a reply, builds the dialog on
// it, plays a script and checks the frame or the dialog's setting values. Many checks are round
// trips: OK without an edit has to give back the very frame of the instrument's reply. The cache,
// the document fields and the scripted messages are shared through the fixture, so they must be
// filled before the dialog is opened on them.
class StationTimeDialogs : public testsupport::SettingDialogTest {
  protected:
    // The frame the settings build from the values the dialog hands over.
    std::optional<Bytes> run(monitor::ParamDialog& dlg, std::function<void(ui::DialogDriver&)> script) {
        // Hides the base fixture's run(), which returns the values. frameOf gives nothing when the
        // dialog was cancelled and expects exactly one frame otherwise.
        return testsupport::frameOf(testsupport::runScripted(dlg, std::move(script)));
    }
    // The station as the instrument reports it, stored in the cache as the renderer stores it.
    monitor::StationReply reportStation() {
        // Only builds the reply. store() puts it into the cache, so a test can change fields in
        // between.
        monitor::StationReply r;
        r.stationNumber = 12345;
        r.name.set("北京台");
        r.abbreviation.set("BJT");
        // store() does not copy the two counts, yet whole frames are compared with this reply, so
        // 1 and 3 have to agree with what the settings send without being told.
        r.sensorCount = 1;
        r.componentCount = 3;
        // The 5 units above 39.9 degrees (143640000) do not appear in the text "39.9", so a frame
        // that carries them cannot have been built from the text.
        r.latitude = 143640005;   // 39.9000014 degrees
        r.longitude = 419029661;  // 116.397128 degrees
        r.elevationCm = 4351;
        r.networkCode.set("BJ");
        return r;
    }
    void store(const monitor::StationReply& r) {
        cache.stationNumber = r.stationNumber;
        cache.stationName = r.name;
        cache.stationCode = r.abbreviation;
        cache.networkCode = r.networkCode;
        // Position and elevation are kept twice. The degrees and metres are for showing and lose
        // digits; the integer units below are what an untouched field sends back. Both have to
        // come from the same reply, or an unchanged OK would move the station.
        cache.latitude = monitor::stationDegrees(r.latitude);
        cache.longitude = monitor::stationDegrees(r.longitude);
        cache.elevation = monitor::stationMetres(r.elevationCm);
        cache.latitudeUnits = r.latitude;
        cache.longitudeUnits = r.longitude;
        cache.elevationCm = r.elevationCm;
    }

    // The station dialog's opening: the cache, the document fields and the GPS request.
    monitor::StationGiven onStation() const { return {&cache, &fields, requestGps}; }
    // Empty unless a test sets it; the GPS test does so before it builds the dialog's opening.
    std::function<void()> requestGps;
};

TEST_F(StationTimeDialogs, StationHandsTheTypedValues) {
    CStationParamDlg dlg(onStation());
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        d.type(CStationParamDlg::kNetworkCodeId, "XX");
        d.type(CStationParamDlg::kNumberId, "12345");
        d.type(CStationParamDlg::kNameId, "TEST");
        d.type(CStationParamDlg::kAbbreviationId, "TST");
        d.type(CStationParamDlg::kLatitudeId, "39.9");
        d.type(CStationParamDlg::kLongitudeId, "116.4");
        d.type(CStationParamDlg::kElevationId, "43.5");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    const monitor::setting::Station values = dlg.settingValues();
    EXPECT_EQ(values.values.number, 12345u);
    EXPECT_EQ(values.values.name, "TEST");
    EXPECT_EQ(values.values.abbreviation, "TST");
    EXPECT_EQ(values.values.networkCode, "XX");
    // Degrees become units of 1/3,600,000 degree and metres become centimetres: 39.9 × 3,600,000 =
    // 143640000, 116.4 × 3,600,000 = 419040000, 43.5 × 100 = 4350.
    EXPECT_EQ(values.latitudeUnits, 143640000);
    EXPECT_EQ(values.longitudeUnits, 419040000);
    EXPECT_EQ(values.elevationCm, 4350);
}

TEST_F(StationTimeDialogs, AnUnchangedOkDoesNotMoveTheStation) {
    const monitor::StationReply reported = reportStation();
    store(reported);
    CStationParamDlg dlg(onStation());
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        // Converted back, this text would give 419029650, which is 11 units short of the reported
        // 419029661. OK therefore has to send the cached units and not the text.
        EXPECT_EQ(d.text(CStationParamDlg::kLongitudeId), "116.397125");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    // The whole frame is compared, so a changed byte in the names, the code or the counts fails as
    // well.
    EXPECT_EQ(*frame, monitor::replyFrame(reported, 0xA000));

    // An edited coordinate is converted; the others still go back as reported.
    CStationParamDlg edited(onStation());
    const auto second = run(edited, [](ui::DialogDriver& d) {
        d.type(CStationParamDlg::kLatitudeId, "40");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(second);
    // 40 × 3,600,000. Whether a field was edited is decided field by field, so the longitude keeps
    // its 419029661.
    EXPECT_EQ(edited.settingValues().latitudeUnits, 144000000);
    EXPECT_EQ(edited.settingValues().longitudeUnits, 419029661);
    EXPECT_EQ(edited.settingValues().elevationCm, 4351);
}

TEST_F(StationTimeDialogs, CoordinatesShowEnoughDigitsToRetypeWithinAMetre) {
    // Degrees of four and more decimals, as a GPS gives them; a metre is about 32 units of
    // 1/3,600,000 degree along a meridian, and never more than that along a parallel.
    const struct {
        std::int32_t latitude;
        std::int32_t longitude;
        std::int32_t elevationCm;
        const char* longitudeShown;
    } cases[] = {
        {143655156, 419066640, 4351, "116.4074"},        // 39.90421°, 116.4074°
        {-122483268, -647654700, 123456, "-179.90408"},  // -34.02313°, -179.90408°
        {323999999, 1, -1234, "2.777778e-07"},           // 89.9999997°, 0.0000003°
        {100000000, 600012345, 884849, "166.67009"},     // 27.7777778°, 166.670096°
    };
    // In the last row the shown 166.67009 is 600012324 units, 21 below the reported 600012345 and
    // so inside this bound.
    constexpr std::int32_t kUnitsPerMetre = 32;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.longitudeShown);
        monitor::StationReply reported = reportStation();
        reported.latitude = c.latitude;
        reported.longitude = c.longitude;
        reported.elevationCm = c.elevationCm;
        // Each row overwrites the station in the cache before its two dialogs are built, so
        // nothing of the previous row remains.
        store(reported);

        // OK without an edit sends back exactly what the instrument reported.
        CStationParamDlg unchanged(onStation());
        EXPECT_EQ(run(unchanged, [](ui::DialogDriver& d) { d.press(ui::IDOK); }),
                  monitor::replyFrame(reported, 0xA000));

        // Retyping what is shown (with a blank after it, so it counts as typed) lands within a
        // metre of the reported position and a centimetre of its elevation.
        CStationParamDlg retyped(onStation());
        const auto frame = run(retyped, [&](ui::DialogDriver& d) {
            EXPECT_EQ(d.text(CStationParamDlg::kLongitudeId), c.longitudeShown);
            for (const int id : {CStationParamDlg::kLatitudeId, CStationParamDlg::kLongitudeId,
                                 CStationParamDlg::kElevationId}) {
                d.type(id, d.text(id) + " ");
            }
            d.press(ui::IDOK);
        });
        ASSERT_TRUE(frame);
        const monitor::setting::Station values = retyped.settingValues();
        EXPECT_NEAR(values.latitudeUnits, c.latitude, kUnitsPerMetre);
        EXPECT_NEAR(values.longitudeUnits, c.longitude, kUnitsPerMetre);
        EXPECT_NEAR(values.elevationCm, c.elevationCm, 1);
    }
}

TEST_F(StationTimeDialogs, StationChecksRefuseWhatTheFrameCannotCarry) {
    // After a site is chosen the cache holds -99999 coordinates: they are refused, not wrapped.
    monitor::SiteLinkRecord site;
    site.sens_sum = 1;
    cache.resetForSite(site);
    cache.stationName.set("台");
    // An empty abbreviation makes OK do nothing without a message, so it is filled here to let the
    // range checks speak.
    cache.stationCode.set("A");
    cache.networkCode.set("N");
    CStationParamDlg dlg(onStation());
    // One box for each refused OK, in the order of the script: latitude, longitude, name length.
    messages.expect(61714);
    messages.expect(61714);
    messages.expect(61716);
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        // Both coordinates are out of range, but only the latitude is reported: an OK stops at its
        // first failing check, and the longitude has its turn on the next one.
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入一个在-90和90之间的整数。”");
        EXPECT_EQ(d.focus(), CStationParamDlg::kLatitudeId);
        d.type(CStationParamDlg::kLatitudeId, "39.9");
        d.type(CStationParamDlg::kElevationId, "43.5");
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入一个在-180和180之间的整数。”");
        d.type(CStationParamDlg::kLongitudeId, "116.4");
        // 17 Chinese characters are 34 GBK bytes: more than the name's 32.
        d.dialog().setItemText(CStationParamDlg::kNameId, "一二三四五六七八九十一二三四五六七");
        d.press(ui::IDOK);
        EXPECT_EQ(messages.take().text, "“请填入不多于32个的字符。”");
        // An empty abbreviation: OK does nothing, without a message.
        d.type(CStationParamDlg::kNameId, "一二三四五六七八九十一二三四五六");
        d.type(CStationParamDlg::kAbbreviationId, "");
        d.press(ui::IDOK);
        EXPECT_FALSE(d.ended());
        d.type(CStationParamDlg::kAbbreviationId, "A");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    EXPECT_TRUE(messages.scriptDone());
    const testsupport::FrameCheck check(*frame);
    EXPECT_EQ(check.u32(0), 31073u);
    // The name fills bytes 12 to 43, so it is read by its width and not up to a zero.
    EXPECT_EQ(text::gbkToUtf8(std::string(frame->begin() + 12, frame->begin() + 44)),
              "一二三四五六七八九十一二三四五六");  // 32 bytes, no terminator
    EXPECT_EQ(check.i32(56), 4350);
}

TEST_F(StationTimeDialogs, GpsFillsOnlyTheCoordinatesOnceTheAnswerIsIn) {
    store(reportStation());
    int requests = 0;
    requestGps = [&] {
        ++requests;
        // A new request makes an earlier answer stale. Without this the first timer tick would
        // take whatever the fields already held.
        fields.gpsReady = false;
    };
    CStationParamDlg dlg(onStation());
    const auto frame = run(dlg, [&](ui::DialogDriver& d) {
        // An edit made before the request, which the GPS answer must not overwrite.
        d.type(CStationParamDlg::kNameId, "新台");
        d.press(CStationParamDlg::kGpsId);
        EXPECT_EQ(requests, 1);
        EXPECT_TRUE(d.dialog().isTimerActive(CStationParamDlg::kGpsTimer));
        d.fireTimer(CStationParamDlg::kGpsTimer);  // no answer yet: nothing changes
        EXPECT_EQ(d.text(CStationParamDlg::kLatitudeId), "39.9");
        // 30.5, 104.25 and 500 are exact in a float, so the texts and units checked below involve
        // no rounding.
        fields.gpsRequestLatitude = 30.5f;
        fields.gpsRequestLongitude = 104.25f;
        fields.gpsRequestElevation = 500.0f;
        fields.gpsReady = true;
        d.fireTimer(CStationParamDlg::kGpsTimer);
        // The timer ends with the first answer, so later ticks cannot replace what the user types
        // afterwards.
        EXPECT_FALSE(d.dialog().isTimerActive(CStationParamDlg::kGpsTimer));
        EXPECT_EQ(d.text(CStationParamDlg::kLatitudeId), "30.5");
        EXPECT_EQ(d.text(CStationParamDlg::kLongitudeId), "104.25");
        EXPECT_EQ(d.text(CStationParamDlg::kNameId), "新台");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    const testsupport::FrameCheck check(*frame);
    // 30.5 × 3,600,000, then 104.25 × 3,600,000, then 500 m in centimetres.
    EXPECT_EQ(check.i32(48), 109800000);
    EXPECT_EQ(check.i32(52), 375300000);
    EXPECT_EQ(check.i32(56), 50000);
}

TEST_F(StationTimeDialogs, StationNumbersAndCoordinatesUnderACommaLocale) {
    testsupport::ScopedCommaLocale comma;
    // The locale has to exist on the machine; without one the test would prove nothing, so it is
    // skipped.
    if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale on this machine";
    store(reportStation());
    CStationParamDlg dlg(onStation());
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.text(CStationParamDlg::kLatitudeId), "39.9");
        d.type(CStationParamDlg::kElevationId, "43.5");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    // The point has to be read as the decimal sign whatever the locale. A conversion that expects
    // a comma would stop at the point and give 43 m, that is 4300.
    EXPECT_EQ(testsupport::FrameCheck(*frame).i32(56), 4350);
}

TEST_F(StationTimeDialogs, CancelBuildsNothingInAnyOfTheThree) {
    store(reportStation());
    CStationParamDlg station(onStation());
    CSystemTimeDlg time(monitor::SystemTimeGiven{});
    CTimeZoneDlg zone(monitor::TimeZoneGiven{});
    for (monitor::ParamDialog* dlg : std::initializer_list<monitor::ParamDialog*>{&station, &time, &zone}) {
        EXPECT_EQ(run(*dlg, [](ui::DialogDriver& d) { d.pressEscape(); }), std::nullopt);
        // Looks at the dialog itself too: after Escape it holds no values, so nothing can be sent
        // from it later.
        EXPECT_FALSE(dlg->values());
    }
}

TEST_F(StationTimeDialogs, SystemTimeSendsTheLocalDateAndTimeAsAnInstant) {
    const monitor::SystemTimeGiven given{1700000000};
    CSystemTimeDlg dlg(given);
    const auto frame = run(dlg, [](ui::DialogDriver& d) { d.press(ui::IDOK); });
    ASSERT_TRUE(frame);
    // The instant is shown as local date and time and turned back on OK, so it has to survive both
    // conversions in whatever zone the machine uses.
    EXPECT_EQ(dlg.settingValues(), (monitor::setting::SystemTime{1700000000}));

    // A date and time the user picks.
    CSystemTimeDlg picked(given);
    const auto second = run(picked, [](ui::DialogDriver& d) {
        // The two controls each supply one half. The midnight given here and the 1 January 2000
        // given to the time control are ignored, leaving 29 February 2024, 13:14:15.
        d.setDateTime(CSystemTimeDlg::kDateId, QDateTime(QDate(2024, 2, 29), QTime(0, 0, 0)));
        d.setDateTime(CSystemTimeDlg::kTimeId, QDateTime(QDate(2000, 1, 1), QTime(13, 14, 15)));
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(second);
    EXPECT_EQ(picked.settingValues().time, monitor::localInstant({2024, 2, 29, 13, 14, 15}));

    // "计算机时间" then OK sends the computer's time to the second.
    CSystemTimeDlg now(given);
    std::int64_t before = 0;
    const auto third = run(now, [&](ui::DialogDriver& d) {
        // Read just before the button is pressed. The clock may move on a second during the run,
        // so the sent time is checked to lie between two readings and not for equality.
        before = QDateTime::currentSecsSinceEpoch();
        d.press(CSystemTimeDlg::kComputerTimeId);
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(third);
    const std::int32_t sent = now.settingValues().time;
    EXPECT_GE(sent, before);
    EXPECT_LE(sent, QDateTime::currentSecsSinceEpoch());
}

TEST_F(StationTimeDialogs, TimeZoneOffersTheZoneListAndSendsTheChosenZone) {
    testsupport::TempFolder folder;
    std::filesystem::create_directories(folder.path() / "cfg");
    {
        // Binary mode writes the line ends as given, and the text is stored in GBK, the encoding
        // this list is read in.
        std::ofstream out(folder.path() / "cfg" / "zone.txt", std::ios::binary);
        out << text::utf8ToGbk("UTC GMT 协调世界时\r\nCCT GMT+8 中国标准时间\r\nEST GMT-5 东部时间\r\n");
    }
    // Offsets are hours with the sign turned round: -8 means GMT+8, the second line of the file,
    // hence selection 1.
    CTimeZoneDlg dlg(monitor::TimeZoneGiven{-8, folder.path()});
    const auto frame = run(dlg, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.dialog().itemCount(CTimeZoneDlg::kZoneListId), 3);
        EXPECT_EQ(d.selection(CTimeZoneDlg::kZoneListId), 1);
        EXPECT_EQ(d.dialog().itemString(CTimeZoneDlg::kZoneListId, 1), "GMT+8 中国标准时间");
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(frame);
    // A line is split at its first blank: "CCT" is the zone's name and the rest is the text shown
    // in the list.
    EXPECT_EQ(dlg.settingValues(), (monitor::setting::TimeZone{{"CCT", "GMT+8 中国标准时间", -8}}));

    // No zone with the cached offset: nothing selected, and OK does nothing until one is chosen.
    CTimeZoneDlg none(monitor::TimeZoneGiven{3, folder.path()});
    const auto second = run(none, [](ui::DialogDriver& d) {
        EXPECT_EQ(d.selection(CTimeZoneDlg::kZoneListId), -1);
        d.press(ui::IDOK);
        EXPECT_FALSE(d.ended());
        d.select(CTimeZoneDlg::kZoneListId, 2);
        d.press(ui::IDOK);
    });
    ASSERT_TRUE(second);
    // The third line, GMT-5, gives +5.
    EXPECT_EQ(none.settingValues().zone.offset, 5);

    // Without the file the list is empty and OK does nothing.
    CTimeZoneDlg empty(monitor::TimeZoneGiven{3, folder.path() / "nowhere"});
    EXPECT_EQ(run(empty,
                  [](ui::DialogDriver& d) {
                      EXPECT_EQ(d.dialog().itemCount(CTimeZoneDlg::kZoneListId), 0);
                      d.press(ui::IDOK);
                      EXPECT_FALSE(d.ended());
                      // OK cannot end the dialog with an empty list, so the script has to leave by
                      // Cancel.
                      d.press(ui::IDCANCEL);
                  }),
              std::nullopt);
    // The refused OKs above were silent ones; a box shown in any of the three runs would fail
    // here.
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(StationTimeDialogs, RepliesRenderedIntoTheCacheComeBackUnchangedOnOk) {
    // The station as the instrument reports it (the areas the setting leaves zero empty).
    monitor::testing::RecordingEffects effects;
    const monitor::StationReply station = reportStation();
    // The real renderer fills the cache here instead of store(), so the round trip covers the
    // reply's bytes, the cache, the dialog and the frame.
    monitor::RenderReply(cache, fields, monitor::testing::replyBytes(station), effects);
    CStationParamDlg stationDlg(onStation());
    EXPECT_EQ(run(stationDlg, [](ui::DialogDriver& d) { d.press(ui::IDOK); }),
              monitor::replyFrame(station, 0xA000));

    // The time zone, with a zone list that holds it.
    testsupport::TempFolder folder;
    std::filesystem::create_directories(folder.path() / "cfg");
    {
        std::ofstream out(folder.path() / "cfg" / "zone.txt", std::ios::binary);
        out << text::utf8ToGbk("CCT GMT+8 中国标准时间\r\nEST GMT-5 东部时间\r\n");
    }
    monitor::TimeZoneReply zone;
    zone.zoneName.set("EST");
    // Hours with the sign turned round again: 5 matches the GMT-5 line.
    zone.negatedHours = 5;
    monitor::RenderReply(cache, fields, monitor::testing::replyBytes(zone), effects);
    // Built after the reply is rendered, because the offset is read from the cache at this point.
    // The dialog gets only the offset and the folder, so the name "EST" in the expected frame has
    // to come from the zone list.
    CTimeZoneDlg zoneDlg(monitor::TimeZoneGiven{cache.timeZoneOffset, folder.path()});
    EXPECT_EQ(run(zoneDlg, [](ui::DialogDriver& d) { d.press(ui::IDOK); }),
              monitor::replyFrame(zone, 0xA075));
}

}  // namespace
