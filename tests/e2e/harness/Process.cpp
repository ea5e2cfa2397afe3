/*
 * Starts a child program, collects its output in in-memory files and waits for it within time
 * limits. The constructor prepares strings and descriptors, forks, then reads a close-on-exec pipe
 * that tells a successful exec from a failed one. After that, reap is the one place that takes the
 * exit status; it fills status_, which the waiting and signalling methods consult so that a pid
 * already given back is neither waited for nor signalled. run wraps the whole life of a short
 * command in one call.
 */
#include "harness/Process.h"

#include "harness/Wait.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace quorvel::e2e {
namespace {

bool isExecutable(const std::string& path) {
    struct stat st {};
    // Directories can pass the X_OK test too, hence the check for a regular file.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string resolve(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    // With "/a:/b" (5 characters) begin goes 0, 3, 6: the last entry has no colon, so end becomes
    // the size and the next begin lies past it.
    for (std::size_t begin = 0; begin <= dirs.size();) {
        std::size_t end = dirs.find(':', begin);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(begin, end - begin) + "/" + program;
        if (isExecutable(candidate)) return candidate;
        begin = end + 1;
    }
    throw std::runtime_error("not found on PATH: " + program);
}

std::vector<std::string> mergedEnvironment(const Environment& extra) {
    Environment all;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        auto eq = entry.find('=');
        if (eq != std::string::npos) all.emplace(entry.substr(0, eq), entry.substr(eq + 1));
    }
    // Assigns where the loop above emplaces, so an extra variable replaces the inherited one of
    // the same name.
    for (const auto& [key, value] : extra)
        all[key] = value;
    std::vector<std::string> out;
    for (const auto& [key, value] : all)
        out.push_back(key + "=" + value);
    return out;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings)
        out.push_back(s.data());
    // execve() finds the end of both arrays by this null.
    out.push_back(nullptr);
    return out;
}

// Everything the child needs, built before fork() so the child only makes system calls. Pinned
// in place because argv and envp point into the strings.
struct ExecPlan {
    // The strings are declared before argv and envp, so they are complete when the pointers into
    // them are taken. An empty argument list throws at args.at(0).
    ExecPlan(const std::vector<std::string>& args, const Environment& extra)
        : path(resolve(args.at(0))), argStrings(args), envStrings(mergedEnvironment(extra)),
          argv(pointers(argStrings)), envp(pointers(envStrings)) {}
    ExecPlan(const ExecPlan&) = delete;
    ExecPlan& operator=(const ExecPlan&) = delete;

    std::string path;
    std::vector<std::string> argStrings;
    std::vector<std::string> envStrings;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

// When the test runs with stdio closed, a new descriptor can land on 0-2 and the child's dup2()
// calls would then overwrite one stream with another.
Fd aboveStdio(Fd fd, const char* what) {
    if (!fd) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
    if (fd.get() > 2) return fd;
    // F_DUPFD_CLOEXEC with 3 gives the lowest free descriptor from 3 up, so the nested call
    // returns it at once, or throws if the duplication failed.
    return aboveStdio(Fd(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3)), what);
}

Fd memoryFile(const char* name) {
    return aboveStdio(Fd(::memfd_create(name, MFD_CLOEXEC)), name);
}

[[noreturn]] void execChild(const ExecPlan& p, pid_t parent, int in, int out, int err, int report) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl() took effect, no death signal would ever come; a changed
    // parent pid reveals that.
    if (::getppid() != parent) ::_exit(127);
    // The signal mask survives exec, so a SIGTERM blocked in the test would otherwise stay blocked
    // in the child and terminate() would have to use SIGKILL.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // dup2() leaves close-on-exec off on 0-2, so these stay open in the new program while the
    // originals close.
    if (::dup2(in, 0) >= 0 && ::dup2(out, 1) >= 0 && ::dup2(err, 2) >= 0)
        ::execve(p.path.c_str(), p.argv.data(), p.envp.data());
    int code = errno;
    (void)!::write(report, &code, sizeof code);
    ::_exit(127);
}

std::string readAll(const Fd& fd) {
    std::string text;
    char buffer[4096];
    for (off_t offset = 0;;) {
        // The child's stdout and stderr share their file offset with this descriptor, so read()
        // would start where the child last wrote and move its writing position; pread() leaves it
        // alone.
        ssize_t n = ::pread(fd.get(), buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
}

// Exit code 3 gives 3, death by SIGKILL gives -9.
int decode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : killedBy(WTERMSIG(status));
}

} // namespace

Process::Process(std::vector<std::string> args, const Environment& extraEnv)
    : args_(std::move(args)), out_(memoryFile("stdout")), err_(memoryFile("stderr")) {
    const ExecPlan p(args_, extraEnv);
    Fd devNull = aboveStdio(Fd(::open("/dev/null", O_RDONLY | O_CLOEXEC)), "/dev/null");
    int reportPipe[2];
    if (::pipe2(reportPipe, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    Fd reportRead(reportPipe[0]), reportWrite(reportPipe[1]);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid_ == 0) execChild(p, parent, devNull.get(), out_.get(), err_.get(), reportWrite.get());
    ::setpgid(pid_, pid_); // also here, so kill() reaches the group even before the child runs
    // While the parent held its own write end, the read below would never see end of file after a
    // successful exec.
    reportWrite.reset();
    int code = 0;
    ssize_t got;
    do {
        got = ::read(reportRead.get(), &code, sizeof code);
    } while (got < 0 && errno == EINTR);
    // Zero bytes mean exec closed the pipe; a whole int is the child's errno. The destructor does
    // not run when a constructor throws, so the child is reaped here.
    if (got == sizeof code) {
        reap(0);
        throw std::runtime_error("cannot run " + p.path + ": " + std::strerror(code));
    }
}

// With pid_ at -1 the source's destructor does nothing, and the child has a single owner.
Process::Process(Process&& other) noexcept
    : args_(std::move(other.args_)), pid_(std::exchange(other.pid_, -1)), status_(other.status_),
      out_(std::move(other.out_)), err_(std::move(other.err_)) {}

Process::~Process() {
    if (pid_ <= 0 || status_) return;
    kill(SIGKILL);
    reap(0);
}

bool Process::reap(int flags) {
    if (status_) return true;
    if (pid_ <= 0) return false; // moved from: waitpid(-1) would reap a stranger
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &status, flags);
    } while (r < 0 && errno == EINTR);
    // Under WNOHANG a result of 0 means the child has not ended yet.
    if (r != pid_) return false;
    status_ = decode(status);
    return true;
}

bool Process::running() {
    return pid_ > 0 && !reap(WNOHANG);
}

std::optional<int> Process::waitExit(std::chrono::milliseconds bound) {
    waitUntil([this] { return reap(WNOHANG); }, bound);
    return status_;
}

bool Process::waitEnded(std::chrono::milliseconds bound) {
    if (status_) return true; // ended, and reaped already by an earlier wait
    return waitUntil(
        [this] {
            // Zeroed because waitid() also returns 0 when nothing has ended; si_pid tells the two
            // apart.
            siginfo_t info{};
            int r;
            do {
                r = ::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
            } while (r < 0 && errno == EINTR);
            return r == 0 && info.si_pid == pid_;
        },
        bound);
}

void Process::kill(int signal) {
    // While the leader is unreaped its group id cannot be reused, so this never hits a stranger.
    if (pid_ > 0 && !status_) ::kill(-pid_, signal);
}

std::optional<int> Process::terminate(std::chrono::milliseconds bound) {
    kill(SIGTERM);
    if (auto code = waitExit(bound)) return code;
    kill(SIGKILL);
    return waitExit(kPatience);
}

std::string Process::stdoutText() const {
    return readAll(out_);
}

std::string Process::stderrText() const {
    return readAll(err_);
}

CommandResult run(std::vector<std::string> args, std::chrono::milliseconds bound,
                  const Environment& extraEnv) {
    Process p(std::move(args), extraEnv);
    // The exit code is settled before any kill, so a command that overran keeps it empty and ok()
    // is false.
    CommandResult result{p.waitExit(bound), {}, {}};
    if (!result.exitCode) {
        p.kill(SIGKILL);
        p.waitExit(kPatience);
    }
    result.out = p.stdoutText();
    result.err = p.stderrText();
    return result;
}

} // namespace quorvel::e2e
