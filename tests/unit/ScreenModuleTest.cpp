/*
 * Opens modules by path and checks both outcomes: a path that cannot serve throws a WaylandFailure
 * of cause NoModule, and the built module gives a non-null entry point. The build must define the
 * two macros that name the compiled modules.
 */
#include "platform/qt/wayland/ScreenModuleLoader.h"
#include "platform/qt/wayland/WaylandFailure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using platform::qt::wayland::Cause;
using platform::qt::wayland::openScreenModule;
using platform::qt::wayland::WaylandFailure;

struct Refused {
    const char* name;
    std::filesystem::path path;
};

class ScreenModuleRefused : public testing::TestWithParam<Refused> {};

// Each is told to the user as the module that does not load, and names the file.
TEST_P(ScreenModuleRefused, AsAModuleThatDoesNotLoad) {
    const Refused& c = GetParam();
    try {
        (void)openScreenModule(c.path);
        FAIL() << "a module was opened from " << c.path;
    } catch (const WaylandFailure& f) {
        EXPECT_EQ(f.cause(), Cause::NoModule);
        // Only the file name is looked for, so the message may give the path in whatever form it
        // likes.
        EXPECT_NE(std::string(f.what()).find(c.path.filename().string()), std::string::npos)
            << f.what();
    }
}

// Each case fails at a later step: no file at all, a file that is no library, and a library that
// loads but lacks the entry point.
INSTANTIATE_TEST_SUITE_P(
    Loader, ScreenModuleRefused,
    testing::Values(
        Refused{"Missing", std::filesystem::temp_directory_path() / "no-such-dir" /
                               "quorvel-wayland.so"},
        Refused{"NotALibrary", __FILE__}, // this test's source
        Refused{"WithoutTheEntryPoint", QUORVEL_MODULE_WITHOUT_ENTRY}),
    [](const testing::TestParamInfo<Refused>& param) { return param.param.name; });

TEST(ScreenModule, TheBuiltModuleGivesItsEntryPoint) {
    EXPECT_NE(openScreenModule(QUORVEL_SCREEN_MODULE), nullptr);
}

} // namespace
