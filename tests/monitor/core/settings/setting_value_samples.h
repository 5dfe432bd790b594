// One sample of the values each dialog command's dialog may hand over, none of them refused: the
// accelerometer's with the angles (two frames), the service dialog's of the kind its command
// opens.
#pragma once

#include <gtest/gtest.h>

#include <variant>

#include "monitor/core/settings/communication_rules.h"
#include "monitor/core/settings/event_rules.h"
#include "monitor/core/settings/sample_rate_rules.h"
#include "monitor/core/settings/setting_values.h"
#include "protocol/reply_payloads.h"

namespace testsupport {

// Builds one fixed settings value for a command id and hands it back as the common Values type, so
// a test can take the id from a list and get something to pass on. Each call builds its value
// afresh and shares no state with other calls. Members that a case does not set keep the default
// of their struct. An id without a case marks the running test as failed but still returns a
// value, so the caller carries on.
inline monitor::setting::Values sampleValues(int commandId) {
    namespace setting = monitor::setting;
    switch (commandId) {
        case 32791: {
            setting::Station station;
            station.values.number = 7;
            // Text outside ASCII: four characters that take twelve bytes in UTF-8, so byte length
            // and character count differ here.
            station.values.name = "北京台站";
            station.values.abbreviation = "BJ";
            station.values.networkCode = "XX";
            station.latitudeUnits = 399000;
            station.longitudeUnits = 1164000;
            // Whole centimetres, so 4350 is 43.5 m.
            station.elevationCm = 4350;
            return station;
        }
        case 32870: {
            setting::Accelerometer accelerometer;
            accelerometer.values.serialNumber = "B-77";
            accelerometer.values.azimuth = 90.5F;
            accelerometer.values.verticalAngle = 1.25F;
            accelerometer.angles = true;
            return accelerometer;
        }
        case 32894: {
            setting::Response response;
            response.response.sensitivity = {1.5F, 2.5F, 3.5F};
            // Two poles are counted while only index 0 is written, so index 1 goes along with its
            // default value.
            response.response.poleCount = 2;
            response.response.poles[0] = {-0.037F, 0.037F};
            return response;
        }
        case 32799:
            // This and the other brace lists below fill members by position. Reordering members of
            // the same type in one of these structs would change the sample without a compile
            // error.
            return setting::SystemSampleRate{1, monitor::kMinimumPhase};
        case 32901:
            return setting::SampleRateControl{1, 1, monitor::kLinearPhase};
        case 32801:
            return setting::InputRange{0, 3};
        case 32837:
            return setting::ZeroOffset{0, {100, -50, 7}};
        case 32802:
            // The leading empty braces leave the first member at its default; the numbers start at
            // the second. The next two calibrations do the same.
            return setting::PulseCalibration{{}, 1, -20, 15};
        case 32803:
            return setting::SineCalibration{{}, 0, {{10, 15, 3}, {20, 100, 4}}};
        case 32804:
            return setting::PseudoRandomCalibration{{}, {1, 100, 50, 2, 3}};
        case 32814:
            return setting::StrongCalibration{};
        case 32897:
            return setting::CalibrationWait{90};
        case 32898:
            return setting::NetDataService{1, 5000, 8000, 30, 4};
        case 32899:
            // Same type as the case before it. The leading number, 1 there and 2 here, tells the
            // two kinds of service apart.
            return setting::NetDataService{2, 5001, 8001, 3600, 10};
        case 32868: {
            setting::ActiveSend active;
            // Fills the third slot and leaves the first two at their defaults, so code that looks
            // only at slot 0 would miss this entry.
            active.servers[2].address.set("10.1.2.3");
            active.servers[2].port = 5001;
            return active;
        }
        case 32783:
            return setting::BaudRate{1};
        case 32873:
            return setting::SerialSendMode{1, 0, 1, 0};
        case 32917: {
            setting::MerixSend merix;
            merix.servers[0].address.set("10.1.1.1");
            merix.servers[0].verificationCode.set("code");
            return merix;
        }
        case 32809: {
            setting::TriggerAction add;
            add.action = monitor::TriggerActionSetting::kAdd;
            add.values.method = 0;
            return add;
        }
        case 32871:
            return setting::EventDecision{monitor::kDecisionJoint, 2, 10, 1};
        case 32913: {
            setting::TimedTrigger timed;
            // Slot 0 stays at its default; only the second trigger is filled.
            timed.triggers[1] = {1, 1709593200, 60};
            return timed;
        }
        case 32915:
            return setting::IntensityMethod{1, 2};
        case 32797: {
            setting::ControlSignal signals;
            signals.sensor = 0;
            signals.model = 0;
            return signals;
        }
        case 32831:
            return setting::StatusInterval{120};
        case 32887:
            return setting::DataManage{monitor::kMaintenanceByTime, 30};
        case 32796:
            // With the second group read as a mask, the first and third agree in the three bytes
            // it covers, so both lie in one subnet.
            return setting::NetworkAddress{{10, 0, 0, 7}, {255, 255, 255, 0}, {10, 0, 0, 1}};
        case 32875:
            return setting::SystemTime{1700000000};
        case 32876:
            // The number carries the opposite sign to its label: GMT+8 goes with -8.
            return setting::TimeZone{{"CCT", "GMT+8 中国标准时间", -8}};
        case 32908:
            return setting::TimeServer{{"ntp.example", "", "10.0.0.9"}};
        case 32909:
            return setting::SmsAlarm{1, {"13800000000", "13900000000"}};
        case 32910:
            return setting::EventRecord{1, 30, 40};
        default:
            // FAIL() would return without a value, which does not compile in a function that
            // returns one. ADD_FAILURE only records the failure, so a return must follow.
            ADD_FAILURE() << "no sample for command " << commandId;
            return setting::StatusInterval{60};
    }
}

}  // namespace testsupport
