// The platform that makes the real one at its first question: nothing is made before, it is
// made once, every operation then reaches it, and a failed making leaves a platform with no
// devices whose refusal says why.
#include "midiout/deferred_platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "midiout/error_codes.h"
#include "midiout/recording_platform.h"

namespace vornic::midiout {
namespace {

using ::testing::ElementsAre;

std::string TextOf(Platform& platform, MidiResult code) {
    std::array<char, 512> buffer{};
    platform.ErrorText(static_cast<std::int32_t>(code), buffer);
    return buffer.data();
}

TEST(DeferredPlatform, MakesTheRealOneAtTheFirstQuestionOnlyAndPassesEveryOperation) {
    int loads = 0;
    RecordingPlatform* real = nullptr;
    DeferredPlatform platform([&] {
        ++loads;
        auto made = std::make_unique<RecordingPlatform>();
        made->devices = {"Port A"};
        made->errorTexts[7] = "seven";
        real = made.get();
        return PlatformLoad{std::move(made), {}};
    });
    EXPECT_EQ(loads, 0);

    DeviceCaps caps;
    EXPECT_EQ(platform.GetDeviceCaps(kMapperDeviceId, caps), 0u);
    EXPECT_EQ(caps.name, "Test mapper");
    EXPECT_EQ(platform.DeviceCount(), 1);
    MidiHandle handle = 0;
    ASSERT_EQ(platform.Open(handle, 0), 0u);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(platform.Send(handle, 0x643C90), 0u);
    EXPECT_EQ(platform.Close(handle), 0u);
    EXPECT_EQ(TextOf(platform, 7), "seven");

    EXPECT_EQ(loads, 1);
    ASSERT_NE(real, nullptr);
    EXPECT_THAT(real->events, ElementsAre("open 0", "90 3C 64", "close"));
}

struct FailedCall {
    const char* name;
    std::function<MidiResult(Platform&)> call;
    MidiResult expected;
};

class DeferredPlatformFailed : public ::testing::TestWithParam<FailedCall> {};

TEST_P(DeferredPlatformFailed, RefusesAndSaysWhyOnce) {
    int loads = 0;
    DeferredPlatform platform([&] {
        ++loads;
        return PlatformLoad{nullptr, "/opt/vornic/libvornic_devices.so: cannot open"};
    });
    EXPECT_EQ(GetParam().call(platform), GetParam().expected);
    EXPECT_EQ(GetParam().call(platform), GetParam().expected);
    EXPECT_EQ(platform.DeviceCount(), 0);
    EXPECT_EQ(TextOf(platform, ToResult(ErrorCode::kNoDeviceModule)),
              "The program's sound module could not be loaded: "
              "/opt/vornic/libvornic_devices.so: cannot open.");
    // The load's reason belongs to its own code only.
    EXPECT_EQ(TextOf(platform, ToResult(ErrorCode::kInvalidHandle)),
              "No MIDI output device is open: choose a device in the device list.");
    EXPECT_EQ(loads, 1);
}

INSTANTIATE_TEST_SUITE_P(
    EveryOperation, DeferredPlatformFailed,
    ::testing::Values(FailedCall{"Caps",
                                 [](Platform& p) {
                                     DeviceCaps caps;
                                     return p.GetDeviceCaps(kMapperDeviceId, caps);
                                 },
                                 ToResult(ErrorCode::kNoDeviceModule)},
                      FailedCall{"OpenLeavesTheHandle",
                                 [](Platform& p) {
                                     MidiHandle handle = 77;
                                     const MidiResult result = p.Open(handle, kMapperDeviceId);
                                     return handle == 77 ? result : 0;
                                 },
                                 ToResult(ErrorCode::kNoDeviceModule)},
                      FailedCall{"Send", [](Platform& p) { return p.Send(1, 0x643C90); },
                                 ToResult(ErrorCode::kInvalidHandle)},
                      FailedCall{"Close", [](Platform& p) { return p.Close(1); },
                                 ToResult(ErrorCode::kInvalidHandle)}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vornic::midiout
