/*
 * Checks what a StartTask promises its maker. get() hands back the work's result or rethrows its
 * exception, and destruction waits for the work to end. The work also keeps off its maker's core
 * where another is allowed, which is seen by reading the affinity mask inside the work.
 */
#include "platform/qt/StartTask.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <stdexcept>

namespace {

using platform::qt::StartTask;

cpu_set_t coresOfThisThread() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    EXPECT_EQ(pthread_getaffinity_np(pthread_self(), sizeof cores, &cores), 0);
    return cores;
}

TEST(StartTask, GivesTheWorksResultOrItsFailure) {
    StartTask<int> answer([] { return 42; });
    EXPECT_EQ(answer.get(), 42);
    StartTask<int> failing([]() -> int { throw std::runtime_error("no display"); });
    EXPECT_THROW((void)failing.get(), std::runtime_error);
}

TEST(StartTask, IsDoneWhenDropped) {
    std::promise<void> go;
    bool done = false;
    {
        StartTask<void> task([&done, started = go.get_future().share()] {
            started.wait();
            done = true;
        });
        // Must come before the scope ends: the destructor waits for the work, which waits for
        // this.
        go.set_value();
    }
    EXPECT_TRUE(done);
}

TEST(StartTask, RunsOffTheCoreItWasMadeOn) {
    const cpu_set_t allowed = coresOfThisThread();
    if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "one core only: the work may share it";
    const int before = sched_getcpu();
    StartTask<cpu_set_t> task([] { return coresOfThisThread(); });
    const cpu_set_t workCores = task.get();
    // After a move, `before` may not be the core the task left out. Otherwise, with cores 0 to 3
    // allowed and `before` 2, the work gets 0, 1 and 3.
    if (sched_getcpu() != before) GTEST_SKIP() << "the test thread moved while making the task";
    EXPECT_FALSE(CPU_ISSET(before, &workCores));
    EXPECT_EQ(CPU_COUNT(&workCores), CPU_COUNT(&allowed) - 1);
}

TEST(StartTask, RunsOnTheOneCoreThereIs) {
    const cpu_set_t allowed = coresOfThisThread();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);
    StartTask<int> task([] { return sched_getcpu(); });
    const int core = task.get();
    // EXPECT, not ASSERT, so a failure still reaches the line that gives the thread its cores
    // back.
    EXPECT_TRUE(CPU_ISSET(core, &one));
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed), 0);
}

} // namespace
