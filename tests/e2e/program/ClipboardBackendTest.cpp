// The desktop clipboard of the Qt backend, called directly on a private X server, runs
// the same scripts as the simulated clipboard of the unit tests and must end the same.

#include "platform/qt/QtClipboard.h"
#include "tests/shared/ClipboardScripts.h"

#include "harness/Harness.h"
#include "harness/SelectionWatch.h"

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

using namespace quorvel::e2e;
using namespace quorvel::scripts;

namespace {

XSessionOptions withoutWindowManager() {
    XSessionOptions options;
    options.windowManager = false;
    return options;
}

// TearDown ends the application while the server still runs; the session, a member, goes only
// later with the fixture.
class QtClipboardRules : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the application is constructed, since Qt picks its platform and display
        // there.
        qputenv("DISPLAY", QByteArray::fromStdString(session.display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { app.reset(); }

    // What xclip pastes; the clipboard's owner is this process, which answers while it waits.
    std::string paste(const char* target) {
        Process xclip = session.launch({"xclip", "-selection", "clipboard", "-o", "-t", target});
        const bool done = waitUntil(
            [&] {
                // Without this the wait would block the thread that must serve xclip's request,
                // and the paste would run into the time limit.
                QCoreApplication::processEvents();
                return !xclip.running();
            },
            kPatience);
        EXPECT_TRUE(done) << "xclip got no answer for " << target;
        return xclip.stdoutText();
    }

    XSession session{withoutWindowManager()};
    // QGuiApplication keeps a reference to argc and needs argv while it lives, so both are members
    // declared ahead of app.
    int argc = 1;
    char name[16] = "clipboard_test";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QGuiApplication> app;
};

TEST_F(QtClipboardRules, EndAsTheSimulatedClipboard) {
    for (const ClipboardScript& c : kClipboardScripts) {
        SCOPED_TRACE(c.script);
        SelectionWatch watch(session.display());
        platform::qt::QtClipboard clipboard;
        runClipboardScript(clipboard, c.script, [] { QCoreApplication::processEvents(); });

        // Read before the pastes below, so the counts cover the script alone.
        const SelectionWatch::Changes changes = watch.changes();
        EXPECT_EQ(changes.claims, c.claims);
        EXPECT_EQ(changes.toNobody, 0);
        const std::string png = paste("image/png");
        if (c.pasted == '-') {
            EXPECT_TRUE(png.empty());
            // An empty paste could also come from a failed conversion, so the offered targets must
            // list no image either.
            EXPECT_EQ(paste("TARGETS").find("image/"), std::string::npos);
            continue;
        }
        const QImage pasted =
            QImage::fromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG");
        const platform::Bitmap expected = scriptPicture(c.pasted);
        // Data that does not decode gives a null image of size 0x0, and the assertion ends the
        // test before its pixel is read.
        ASSERT_EQ(pasted.size(), QSize(expected.width(), expected.height()));
        // pixel() gives 0xAARRGGBB and the mask drops the alpha, so 0xFF102030 compares as
        // 0x102030.
        EXPECT_EQ(std::uint32_t(pasted.pixel(0, 0)) & 0xFFFFFFu, expected.at(0, 0));
    }
}

} // namespace
