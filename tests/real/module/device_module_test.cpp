// Loading the device module by its path: the module the build made gives the system platform,
// and a path that is missing, not a library, or a library without the entry gives a reason
// that names the file.
#include "midiout/device_module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace vornic::midiout {
namespace {

using ::testing::HasSubstr;

TEST(DeviceModule, TheBuiltModuleGivesThePlatformWithTheSynthesizer) {
    PlatformLoad load = LoadDeviceModule(VORNIC_DEVICE_MODULE);
    ASSERT_NE(load.platform, nullptr) << load.failure;
    EXPECT_EQ(load.failure, "");
    DeviceCaps caps;
    EXPECT_EQ(load.platform->GetDeviceCaps(kMapperDeviceId, caps), 0u);
    EXPECT_FALSE(caps.name.empty());
    // Loaded again, the module is the same one, and makes a second platform.
    PlatformLoad again = LoadDeviceModule(VORNIC_DEVICE_MODULE);
    ASSERT_NE(again.platform, nullptr) << again.failure;
    EXPECT_NE(again.platform.get(), load.platform.get());
}

struct BadModule {
    const char* name;
    std::string path;
    const char* reason;
};

class DeviceModuleRefused : public ::testing::TestWithParam<BadModule> {};

TEST_P(DeviceModuleRefused, SaysWhichFileAndWhy) {
    const PlatformLoad load = LoadDeviceModule(GetParam().path);
    EXPECT_EQ(load.platform, nullptr);
    EXPECT_THAT(load.failure, HasSubstr(GetParam().path));
    EXPECT_THAT(load.failure, HasSubstr(GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DeviceModuleRefused,
    ::testing::Values(BadModule{"Missing", std::string(VORNIC_DEVICE_MODULE) + ".gone",
                                "No such file"},
                      BadModule{"NotALibrary", VORNIC_DATA_FILE, "invalid ELF header"},
                      // A library of the system's, loaded by its path, that has no such entry.
                      BadModule{"NoEntry", "/lib/x86_64-linux-gnu/libm.so.6", kDeviceModuleEntry}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vornic::midiout
