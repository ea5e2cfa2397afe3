#include "platform/qt/wayland/ScreenModuleLoader.h"

#include "platform/qt/ShippedFiles.h"
#include "platform/qt/wayland/WaylandFailure.h"

#include <dlfcn.h>

#include <string>
#include <system_error>

namespace platform::qt::wayland {

namespace {

struct CloseModule {
    void operator()(void* module) const { dlclose(module); }
};
using ModuleHandle = std::unique_ptr<void, CloseModule>;

// The loader's words name the file and what is wrong with it.
std::string lastLoadError() {
    const char* error = dlerror();
    return error ? error : "unknown error";
}

std::filesystem::path programDirectory() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw WaylandFailure(Cause::NoModule,
                             "the program's own place is unknown: " + error.message());
    return program.parent_path();
}

} // namespace

StartScreen openScreenModule(const std::filesystem::path& path) {
    // The module stays for the program's life: the toolkit keeps its types registered, so
    // closing the handle only gives the reference back.
    const ModuleHandle module(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
    if (!module) throw WaylandFailure(Cause::NoModule, lastLoadError());
    auto* start = reinterpret_cast<StartScreen>(dlsym(module.get(), kStartScreenSymbol));
    if (!start) throw WaylandFailure(Cause::NoModule, lastLoadError());
    return start;
}

std::filesystem::path screenModulePath(const std::filesystem::path& programDir) {
    return (shippedDirectory(programDir, QUORVEL_MODULE_FROM_BIN) / kScreenModuleFile)
        .lexically_normal();
}

std::unique_ptr<Screen> loadScreen(std::uint32_t root) {
    StartScreen start = nullptr;
    try {
        start = openScreenModule(screenModulePath(programDirectory()));
    } catch (const WaylandFailure& f) {
        tell(f.cause(), f.what());
        return nullptr;
    }
    return std::unique_ptr<Screen>(start(root));
}

} // namespace platform::qt::wayland
