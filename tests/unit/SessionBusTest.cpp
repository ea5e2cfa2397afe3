/*
 * Checks how the program decides whether a D-Bus session bus can be had, against a temporary tree
 * with a socket and launcher scripts. The first test hands places straight to
 * sessionBusCanBeFound, without touching the process environment. The second goes through real
 * variables: it sets them, calls noSessionBusWhereNoneCanBeFound and reads back
 * DBUS_SESSION_BUS_ADDRESS. Its fixture builds on the first one's tree and puts the variables back
 * afterwards, since the whole test process shares them.
 */
#include "platform/qt/SessionBus.h"

#include "harness/TempDir.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::qt::sessionBusCanBeFound;
using platform::qt::SessionBusPlaces;

// A home of its own: a runtime directory with the user's bus socket and one without, a
// directory with an executable dbus-launch, one where it may not be run, and an empty one.
class Places : public testing::Test {
protected:
    void SetUp() override {
        for (const char* d : {"runtime", "bare-runtime", "launcher", "not-runnable", "empty"})
            fs::create_directory(root_ / d);
        listen(root_ / "runtime" / "bus");
        script(root_ / "launcher" / "dbus-launch", fs::perms::owner_all);
        script(root_ / "not-runnable" / "dbus-launch",
               fs::perms::owner_read | fs::perms::owner_write);
    }
    void TearDown() override {
        if (socket_ >= 0) ::close(socket_);
    }
    [[nodiscard]] std::string at(const char* name) const { return (root_ / name).string(); }

private:
    // Only binds: that creates the socket file, but nothing listens on it, so a client's connect
    // would be refused.
    void listen(const fs::path& path) {
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(socket_, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Strictly less, as strcpy also writes the terminating null.
        ASSERT_LT(path.string().size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, path.c_str());
        ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    static void script(const fs::path& path, fs::perms perms) {
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the permissions change.
        std::ofstream(path) << "#!/bin/sh\nexit 1\n";
        fs::permissions(path, perms);
    }

    quorvel::e2e::TempDir home_{"quorvel-session-bus"};
    // Initialised from home_, which therefore has to be declared before it.
    const fs::path& root_ = home_.path();
    int socket_ = -1;
};

TEST_F(Places, OneThatCanGiveABusIsEnough) {
    struct Case {
        const char* name;
        std::optional<std::string> address;
        std::optional<std::string> runtime;
        std::vector<std::string> launchers;
        bool found;
    };
    // Each row expected to be found has a single source that can give a bus, so a pass shows that
    // source is enough by itself.
    const Case cases[] = {
        {"an address named, whatever it is",
         "unix:path=/nowhere",
         at("bare-runtime"),
         {at("empty")},
         true},
        {"the user's socket", std::nullopt, at("runtime"), {at("empty")}, true},
        {"dbus-launch along the way",
         std::nullopt,
         at("bare-runtime"),
         {at("empty"), at("launcher")},
         true},
        {"a dbus-launch that may not run",
         std::nullopt,
         at("bare-runtime"),
         {at("not-runnable")},
         false},
        {"no runtime directory and nothing to launch",
         std::nullopt,
         std::nullopt,
         {at("empty")},
         false},
        {"an empty runtime directory named", std::nullopt, std::string(), {at("empty")}, false},
        {"nothing at all", std::nullopt, at("bare-runtime"), {at("empty")}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sessionBusCanBeFound(SessionBusPlaces{c.address, c.runtime, c.launchers}),
                  c.found)
            << c.name;
}

// The environment as the program starts: the bus is left alone where one can be had, and
// named as none where none can.
class Environment : public Places {
protected:
    void SetUp() override {
        Places::SetUp();
        // Copies the values, as later setenv calls may invalidate what getenv returned; a variable
        // that is not set gets no entry.
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "PATH"})
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    void TearDown() override {
        // Clears all three first, so one that was unset before the test ends up unset again
        // instead of keeping the test's value.
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "PATH"})
            ::unsetenv(name);
        for (const auto& [name, value] : saved_)
            ::setenv(name.c_str(), value.c_str(), 1);
        Places::TearDown();
    }
    static std::optional<std::string> address() {
        const char* value = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        return value ? std::optional<std::string>(value) : std::nullopt;
    }

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(Environment, NamesNoBusOnlyWhereNoneCanBeFound) {
    if (::access("/usr/bin/dbus-launch", X_OK) == 0)
        GTEST_SKIP() << "dbus-launch is installed: a bus can always be launched here";
    ::setenv("XDG_RUNTIME_DIR", at("bare-runtime").c_str(), 1);
    ::setenv("PATH", (at("empty") + "::" + at("not-runnable")).c_str(), 1);
    // The double colon leaves an empty entry in PATH; neither it nor the script without execute
    // permission may count as a launcher.
    platform::qt::noSessionBusWhereNoneCanBeFound();
    EXPECT_EQ(address(), "disabled:");

    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("PATH", (at("empty") + ":" + at("launcher")).c_str(), 1);
    // The address had to be unset again: the "disabled:" left by the first call would itself count
    // as a named address.
    platform::qt::noSessionBusWhereNoneCanBeFound();
    EXPECT_EQ(address(), std::nullopt) << "dbus-launch along PATH";

    ::setenv("PATH", at("empty").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", at("runtime").c_str(), 1);
    platform::qt::noSessionBusWhereNoneCanBeFound();
    EXPECT_EQ(address(), std::nullopt) << "the user's socket";

    ::setenv("XDG_RUNTIME_DIR", at("bare-runtime").c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere", 1);
    // PATH still holds just the empty directory, so only the named address can keep the bus from
    // being disabled.
    platform::qt::noSessionBusWhereNoneCanBeFound();
    EXPECT_EQ(address(), "unix:path=/nowhere") << "an address the user named";
}

} // namespace
