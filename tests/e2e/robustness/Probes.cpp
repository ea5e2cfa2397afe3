#include "Probes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <unistd.h>

namespace quorvel::e2e {

namespace {

// When the process started, in seconds since the epoch, while its pid is still its own; 0 where
// that cannot be read.
long startedAt(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto name = text.rfind(')'); // the command's name may hold spaces
    if (name == std::string::npos) return 0;
    std::istringstream fields(text.substr(name + 2));
    std::string skipped;
    for (int field = 3; field < 22; ++field) // state ... itrealvalue
        if (!(fields >> skipped)) return 0;
    unsigned long long ticks = 0; // field 22: the start, in clock ticks since boot
    if (!(fields >> ticks)) return 0;
    std::ifstream machine("/proc/stat");
    for (std::string key; machine >> key;)
        if (key == "btime") {
            long boot = 0;
            machine >> boot;
            const auto perSecond = static_cast<unsigned long long>(sysconf(_SC_CLK_TCK));
            return boot + static_cast<long>(ticks / perSecond);
        }
    return 0;
}

} // namespace

std::vector<SharedSegment> segmentsOf(pid_t pid) {
    // A segment another process left, whose pid this one has been given again, was made and
    // last used before this process started.
    const long started = startedAt(pid);
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line); // column names
    std::vector<SharedSegment> found;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        long key = 0, perms = 0, attached = 0, id = 0, uid = 0, gid = 0, cuid = 0, cgid = 0;
        long attachedAt = 0, detachedAt = 0, changedAt = 0;
        unsigned long size = 0;
        pid_t creator = 0, lastUser = 0;
        if (!(fields >> key >> id >> perms >> size >> creator >> lastUser >> attached >> uid >>
              gid >> cuid >> cgid >> attachedAt >> detachedAt >> changedAt))
            continue;
        const bool made = creator == pid && changedAt >= started;
        const bool used = lastUser == pid && std::max(attachedAt, detachedAt) >= started;
        if (made || used) found.push_back({id, creator, lastUser, attached});
    }
    return found;
}

std::string describe(const std::vector<SharedSegment>& segments) {
    std::ostringstream text;
    text << segments.size() << " segment(s)";
    for (const SharedSegment& s : segments)
        text << "; id " << s.id << " created by " << s.creator << ", last used by " << s.lastUser
             << ", " << s.attached << " attached";
    return text.str();
}

std::vector<SharedMapping> sharedMemoryMappedBy(pid_t pid) {
    static const std::string prefix = "/memfd:quorvel-";
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::vector<SharedMapping> found;
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, path;
        unsigned long inode = 0;
        if (!(fields >> range >> perms >> offset >> device >> inode >> path)) continue;
        if (path.rfind(prefix, 0) != 0) continue;
        const std::string name = path.substr(std::string("/memfd:").size());
        const bool seen = std::any_of(found.begin(), found.end(),
                                      [&](const SharedMapping& m) { return m.inode == inode; });
        if (!seen) found.push_back({name, inode});
    }
    return found;
}

std::string describe(const std::vector<SharedMapping>& mappings) {
    std::ostringstream text;
    text << mappings.size() << " shared memory file(s)";
    for (const SharedMapping& m : mappings)
        text << "; " << m.name << " (inode " << m.inode << ")";
    return text.str();
}

std::size_t countNamed(const std::vector<SharedMapping>& mappings, const std::string& name) {
    return std::size_t(std::count_if(mappings.begin(), mappings.end(),
                                     [&](const SharedMapping& m) { return m.name == name; }));
}

long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    throw std::runtime_error("no VmRSS for process " + std::to_string(pid));
}

int openDescriptors(pid_t pid) {
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(fds),
                                          std::filesystem::directory_iterator()));
}

void removeLeftoversOf(const std::string& display, pid_t server) {
    const std::string number = display.substr(display.find(':') + 1);
    const std::filesystem::path lock = "/tmp/.X" + number + "-lock";
    long owner = 0;
    if (!(std::ifstream(lock) >> owner) || owner != server) return;
    std::error_code ignored;
    // the socket first: while the lock stands no other server can have made a new one
    std::filesystem::remove("/tmp/.X11-unix/X" + number, ignored);
    std::filesystem::remove(lock, ignored);
}

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char ch : text)
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

std::filesystem::path writeScript(const std::filesystem::path& dir, const std::string& name,
                                  const std::string& body) {
    const std::filesystem::path path = dir / name;
    std::ofstream(path) << "#!/bin/sh\nset -e\n" << body << '\n';
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

std::vector<std::string> entriesUnder(const std::filesystem::path& root) {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        entries.push_back(std::filesystem::relative(entry.path(), root).string());
    std::sort(entries.begin(), entries.end());
    return entries;
}

namespace {

std::vector<std::string> quotedStrings(const std::string& call) {
    std::vector<std::string> strings;
    for (std::size_t i = 0; i < call.size(); ++i) {
        if (call[i] != '"') continue;
        std::string text;
        for (++i; i < call.size() && call[i] != '"'; ++i) {
            if (call[i] == '\\' && i + 1 < call.size()) ++i;
            text += call[i];
        }
        strings.push_back(text);
    }
    return strings;
}

bool mattersOnDisk(const std::string& path) {
    for (const char* prefix : {"/proc/", "/sys/", "/dev/"})
        if (path.rfind(prefix, 0) == 0) return path.rfind("/dev/shm/", 0) == 0;
    return true;
}

// One completed call: "name(args) = result".
std::optional<std::string> changeMadeBy(const std::string& call) {
    static const std::set<std::string> changing{
        "creat",    "mkdir",     "mkdirat",     "rename",      "renameat",  "renameat2",
        "unlink",   "unlinkat",  "rmdir",       "symlink",     "symlinkat", "link",
        "linkat",   "truncate",  "mknod",       "mknodat",     "chmod",     "fchmodat",
        "chown",    "fchownat",  "lchown",      "utime",       "utimes",    "utimensat",
        "setxattr", "lsetxattr", "removexattr", "lremovexattr"};
    static const std::set<std::string> opening{"open", "openat", "openat2"};
    const std::size_t paren = call.find('(');
    const std::size_t equals = call.rfind(" = ");
    if (paren == std::string::npos || equals == std::string::npos) return std::nullopt;
    const std::string name = call.substr(0, paren);
    if (call.compare(equals + 3, 2, "-1") == 0) return std::nullopt; // it failed
    const bool writes =
        call.find("O_WRONLY") != std::string::npos || call.find("O_RDWR") != std::string::npos ||
        call.find("O_CREAT") != std::string::npos || call.find("O_TRUNC") != std::string::npos;
    if (!changing.count(name) && !(opening.count(name) && writes)) return std::nullopt;
    std::string change = name;
    bool onDisk = false;
    for (const std::string& path : quotedStrings(call.substr(0, equals))) {
        change += " " + path;
        onDisk = onDisk || mattersOnDisk(path);
    }
    if (!onDisk) return std::nullopt;
    return change;
}

} // namespace

std::vector<std::string> fileChanges(const std::string& straceLog) {
    std::ifstream log(straceLog);
    std::map<std::string, std::string> unfinished; // by thread: the call's first half
    std::vector<std::string> changes;
    for (std::string line; std::getline(log, line);) {
        std::istringstream in(line);
        std::string thread;
        in >> thread >> std::ws;
        std::string call;
        std::getline(in, call);
        if (call.rfind("<... ", 0) == 0) {
            const std::size_t resumed = call.find("resumed>");
            if (resumed == std::string::npos) continue;
            call = unfinished[thread] + call.substr(resumed + 8);
            unfinished.erase(thread);
        }
        const std::string cut = " <unfinished ...>";
        if (call.size() > cut.size() &&
            call.compare(call.size() - cut.size(), cut.size(), cut) == 0) {
            unfinished[thread] = call.substr(0, call.size() - cut.size());
            continue;
        }
        if (auto change = changeMadeBy(call)) changes.push_back(*change);
    }
    return changes;
}

std::vector<std::string> xErrorLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.find("XCB error") != std::string::npos ||
            line.find("X Error") != std::string::npos)
            lines.push_back(line);
    return lines;
}

void xdotool(const XSession& session, const std::vector<std::string>& commands) {
    std::vector<std::string> args{"xdotool"};
    args.insert(args.end(), commands.begin(), commands.end());
    const CommandResult result = session.run(args, 60s);
    if (!result.ok())
        throw std::runtime_error("xdotool " + commands.front() + "... failed: " + result.err);
    syncWindowManager(session);
}

void moveWindow(const XSession& session, xcb_window_t w, Point to) {
    xdotool(session, {"windowmove", std::to_string(w), std::to_string(to.x), std::to_string(to.y)});
}

Environment withSanitizerOptions(const std::string& more) {
    const char* inherited = std::getenv("ASAN_OPTIONS");
    return {{"ASAN_OPTIONS", inherited && *inherited ? std::string(inherited) + ":" + more : more}};
}

void reportFigure(const std::string& name, double value, const std::string& unit) {
    std::ostringstream text;
    text << value;
    if (!unit.empty()) text << ' ' << unit;
    std::cout << "[ figure   ] " << name << ": " << text.str() << std::endl;
    ::testing::Test::RecordProperty(name, text.str());
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace quorvel::e2e
