#include "platform/qt/StartTask.h"

#include <sched.h>

namespace platform::qt {

namespace {

// The cores the caller may run on but the one it is on now; false where that leaves none.
bool otherCores(cpu_set_t& cores) {
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return false;
    const int here = sched_getcpu();
    if (here < 0 || !CPU_ISSET(here, &cores) || CPU_COUNT(&cores) < 2) return false;
    CPU_CLR(here, &cores);
    return true;
}

} // namespace

bool startOffThisCore(pthread_t& thread, void* (*run)(void*), void* argument) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    cpu_set_t cores;
    if (otherCores(cores)) (void)pthread_attr_setaffinity_np(&attributes, sizeof cores, &cores);
    const bool made = pthread_create(&thread, &attributes, run, argument) == 0;
    pthread_attr_destroy(&attributes);
    return made;
}

} // namespace platform::qt
