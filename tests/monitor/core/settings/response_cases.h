// The sensor response the dialog's tests have the instrument report and the template response
// they load, shared by the dialog's tests (widgets to values) and the settings' tests (values to
// the frame 0xA002, byte for byte).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "monitor/core/params/device_param_cache.h"
#include "monitor/core/settings/sensor_response.h"
#include "protocol/reply_payloads.h"
#include "protocol/wire_layout.h"

namespace testsupport::responses {

// A reported response of sensor 0 whose values have more digits than the dialog's edits show.
inline monitor::ResponseReply reported() {
    monitor::ResponseReply reply;
    reply.sensor = 0;
    reply.normalisation = 98696.0469F;
    reply.sensitivity = {1234.567F, 987.654F, 1000.001F};
    reply.poleCount = 3;
    reply.zeroCount = 2;
    reply.poles[0] = {-0.0123456789F, 0.0123456789F};
    reply.poles[1] = {-0.0123456789F, -0.0123456789F};
    reply.poles[2] = {-123.456789F, 0.0F};
    reply.zeros[0] = {0.0F, 0.0F};
    reply.zeros[1] = {1.5e-7F, 0.0F};
    reply.damping = {0.707F, 0.7071234F, 0.69F};
    reply.naturalPeriod = {1.0F, 0.0166667F, 50.0F};
    return reply;
}

// `reply` stored in `sensor`'s response block as the reply pump stores it.
inline void store(monitor::SensorParamRecord& sensor, const monitor::ResponseReply& reply) {
    const std::vector<std::uint8_t> frame = monitor::replyFrame(reply, 0xC002);
    sensor.setResponseFrame(std::span<const std::uint8_t>(frame).subspan(4));
}

// The response as the dialog reads it from the cached `reply`.
inline monitor::SensorResponse cached(const monitor::ResponseReply& reply) {
    monitor::SensorParamRecord sensor;
    store(sensor, reply);
    return monitor::responseFromCache(sensor);
}

// A template's response ("VML-7", two poles and a zero).
inline monitor::SensorResponse templateResponse() {
    monitor::SensorResponse file;
    file.sensitivity = {500.0F, 600.0F, 700.0F};
    file.normalisation = 1.0;
    file.poleCount = 2;
    file.poles[0] = {-4.44F, 4.44F};
    file.poles[1] = {-4.44F, -4.44F};
    file.zeroCount = 1;
    file.damping = {0.7F, 0.7F, 0.7F};
    file.naturalFrequency = {1.0F, 1.0F, 1.0F};
    return file;
}

}  // namespace testsupport::responses
