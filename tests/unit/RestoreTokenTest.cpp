/*
 * Checks the file that holds the portal's restore token: what save writes loads back, damaged text
 * loads as no token, and text that is not a token is never written. The fixture gives each test a
 * directory of its own, in which the tests save through the class or write raw text past it. The
 * default path is tested apart, through environment variables.
 */
#include "platform/qt/wayland/RestoreToken.h"

#include "harness/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using platform::qt::wayland::RestoreToken;
namespace fs = std::filesystem;

namespace {

constexpr const char* kToken = "be9ca153-f3a1-4f17-81e9-d2628633ce62";

class StoredToken : public testing::Test {
protected:
    void write(const std::string& text) {
        // Opening the stream does not create directories, so they are made first.
        fs::create_directories(file().parent_path());
        std::ofstream(file()) << text;
    }
    [[nodiscard]] fs::path file() const { return dir / "quorvel" / "restore-token"; }
    quorvel::e2e::TempDir home{"quorvel-token"};
    // Refers into home, so home must stay declared before it: members are initialised in that
    // order.
    const fs::path& dir = home.path();
};

} // namespace

TEST_F(StoredToken, IsSavedAloneOnOneLineReadableByTheUserOnly) {
    ASSERT_TRUE(RestoreToken(file()).save(kToken));
    std::ifstream in(file());
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(all.str(), std::string(kToken) + "\n");
    struct stat st {};
    ASSERT_EQ(stat(file().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: reading and writing for the
    // owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(RestoreToken(file()).load(), kToken);
    // nothing else is left beside it
    EXPECT_EQ(std::distance(fs::directory_iterator(file().parent_path()), {}), 1);
}

TEST_F(StoredToken, ADamagedOrMissingFileReadsAsNoToken) {
    EXPECT_FALSE(RestoreToken(file()).load()) << "no file";
    const struct {
        const char* name;
        std::string text;
        bool token;
    } cases[] = {
        {"a token and a newline", std::string(kToken) + "\n", true},
        {"a token written on Windows", std::string(kToken) + "\r\n", true},
        {"empty", "", false},
        {"a space inside", "be9ca153 f3a1-4f17-81e9-d2628633ce62\n", false},
        {"cut short", "be9ca153-f3a1-4f17-81e9\n", false},
        {"not hexadecimal", "zz9ca153-f3a1-4f17-81e9-d2628633ce62\n", false},
        {"options on the line", std::string(kToken) + " --x\n", false},
    };
    for (const auto& c : cases) {
        // Opening the stream truncates the file, so no case sees the text of the one before.
        write(c.text);
        EXPECT_EQ(RestoreToken(file()).load().has_value(), c.token) << c.name;
    }
}

TEST_F(StoredToken, AnythingButAPortalTokenIsNeverWritten) {
    EXPECT_FALSE(RestoreToken(file()).save("../../etc\nrm -rf"));
    EXPECT_FALSE(fs::exists(file()));
}

TEST(RestoreTokenPath, FollowsTheConfigHomeAndFallsBackToDotConfig) {
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied before the first setenv, which may invalidate what getenv returned; afterwards the
    // pointers only tell whether the variables were set.
    const std::string keep = oldConfig ? oldConfig : "";
    const char* oldHome = std::getenv("HOME");
    const std::string keepHome = oldHome ? oldHome : "";
    setenv("XDG_CONFIG_HOME", "/srv/cfg", 1);
    EXPECT_EQ(RestoreToken::defaultPath(), fs::path("/srv/cfg/quorvel/restore-token"));
    // A relative value does not count, so the path has to come from HOME.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(RestoreToken::defaultPath(), fs::path("/home/someone/.config/quorvel/restore-token"));
    if (oldConfig) setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    if (oldHome) setenv("HOME", keepHome.c_str(), 1);
}
