// How long the magnifier takes to end after a copy, from the close key to the
// process gone, with the clipboard handed over at exit: with no clipboard manager
// (the reference: nothing to hand over), with a manager that saves on request, and
// with one that never answers (Qt then waits for it until it gives up). The three
// alternate round by round, so drift hits them alike.
//
//   bench_clipboard_exit [ROUNDS]      (default 5)
#include "RunningQuorvel.h"
#include "harness/ClipboardManager.h"
#include "support/Stats.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace quorvel::e2e;
using Saves = ClipboardManager::Saves;

bool offersPng(const XSession& session) {
    const auto r = session.run({"xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"});
    return r.out.find("image/png") != std::string::npos;
}

// Edit > Copy with the keyboard, again if the menu was slow to open.
void copy(const RunningQuorvel& q) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        q.activate(q.main);
        key(q.session, "alt+e");
        if (!waitUntil([&] { return q.menuIsOpen(); }, 2s)) continue;
        key(q.session, "c");
        if (waitUntil([&] { return offersPng(q.session); }, 5s)) return;
    }
    throw std::runtime_error("the copy never reached the clipboard");
}

// Milliseconds from the close key to the end of the process.
double exitAfterCopy(std::optional<Saves> manager) {
    RunningQuorvel q;
    std::optional<ClipboardManager> running;
    if (manager) running.emplace(q.session, std::nullopt, *manager);
    copy(q);
    q.activate(q.main);
    const auto start = std::chrono::steady_clock::now();
    key(q.session, "alt+F4");
    if (q.process->waitExit(30s) != 0) throw std::runtime_error("no clean exit: " + q.output());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::stoi(argv[1]) : 5;
    try {
        std::vector<double> none, saves, never;
        for (int round = 0; round < rounds; ++round) {
            none.push_back(exitAfterCopy(std::nullopt));
            saves.push_back(exitAfterCopy(Saves::OnRequest));
            never.push_back(exitAfterCopy(Saves::Never));
            std::fprintf(stderr, "round %d: %.1f / %.1f / %.1f ms\n", round + 1, none.back(),
                         saves.back(), never.back());
        }
        const double reference = bench::median(none);
        const double answered = bench::median(saves);
        const double unanswered = bench::median(never);
        bench::result("exit_rounds", rounds);
        bench::result("exit_no_manager_ms", reference);
        bench::result("exit_manager_saves_ms", answered);
        bench::result("exit_manager_never_ms", unanswered);
        std::printf("exit after a copy, median of %d rounds:\n", rounds);
        std::printf("  no clipboard manager (reference) %8.1f ms\n", reference);
        std::printf("  manager that saves on request    %8.1f ms  %.2fx\n", answered,
                    answered / reference);
        std::printf("  manager that never answers       %8.1f ms  %.2fx\n", unanswered,
                    unanswered / reference);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_clipboard_exit: %s\n", e.what());
        return 1;
    }
    return 0;
}
