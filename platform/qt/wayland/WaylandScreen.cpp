#include "platform/qt/wayland/WaylandScreen.h"

#include "platform/qt/wayland/PipeWireCapture.h"
#include "platform/qt/wayland/PortalSession.h"
#include "platform/qt/wayland/ScreencopyScreen.h"

#include <QCoreApplication>

#include <chrono>

namespace platform::qt::wayland {

namespace {

using namespace std::chrono_literals;

// How long a capture waits for a frame made after the lens moved, and how long
// the start waits for the first picture of every monitor.
constexpr auto kFreshFrameBound = 100ms;
constexpr auto kFirstFrameBound = 5000ms;

} // namespace

WaylandScreen::WaylandScreen(std::uint32_t root, RestoreToken token,
                             std::function<void(const WaylandFailure&)> fatal)
    : CompositorScreen(root, std::move(fatal)), token_(std::move(token)) {
    start();
}

WaylandScreen::~WaylandScreen() {
    capture_.reset(); // the streams go before the session that carries them
    session_.reset();
}

void WaylandScreen::start() {
    capture_.reset();
    session_.reset();
    if (!PipeWireCapture::daemonAnswers())
        throw WaylandFailure(Cause::NoPipeWire, "the PipeWire daemon does not answer");
    session_ = std::make_unique<PortalSession>(token_.load());
    if (session_->restoreToken()) token_.save(*session_->restoreToken());
    capture_ = std::make_unique<PipeWireCapture>(session_->pipeWire().fileDescriptor(),
                                                 session_->monitors());
    if (!capture_->waitForFirstFrames(kFirstFrameBound))
        throw WaylandFailure(Cause::NoFrame, "no frame came from the desktop");
}

void WaylandScreen::readFrames(Rect area, PixelView target) {
    try {
        if (session_->closed() || capture_->ended())
            throw WaylandFailure(Cause::StreamEnded, "the desktop closed the session");
        capture_->read(area, target, kFreshFrameBound);
    } catch (const WaylandFailure& f) {
        if (f.cause() != Cause::StreamEnded || restarted_) throw;
        restarted_ = true;
        start();
        capture_->read(area, target, kFreshFrameBound);
        restarted_ = false; // the new session works: a later ending may ask again
    }
}

std::unique_ptr<Screen> startScreen(std::uint32_t root) {
    const auto fatal = [](const WaylandFailure& f) {
        tell(f.cause(), std::string("the screen can no longer be read: ") + f.what());
        QCoreApplication::exit(1);
    };
    // a wlroots compositor copies its outputs for the program itself
    if (auto wlroots = ScreencopyScreen::offered(root, fatal)) return wlroots;
    try {
        return std::make_unique<WaylandScreen>(root, RestoreToken(RestoreToken::defaultPath()),
                                               fatal);
    } catch (const WaylandFailure& f) {
        tell(f.cause(), f.what());
        return nullptr;
    }
}

} // namespace platform::qt::wayland
