#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Counts everything that can change what a timer tick reads: an event reaching
// the program (a window moved, resized, changed state or visibility; a menu
// command), and a change of the state the windows share. A tick that ran while
// the count stood still, with the count unchanged since that timer's previous
// tick, will do nothing the next time either: the engine lets such a timer sleep
// until the count moves again, so an idle program does not wake up at all.
class Activity {
public:
    void changed() {
        ++epoch_;
        if (wake_)
            wake_();
    }
    [[nodiscard]] std::uint64_t epoch() const { return epoch_; }
    // Called on every change, so the engine can wake sleeping timers at once.
    void onChange(std::function<void()> wake) { wake_ = std::move(wake); }

private:
    std::uint64_t epoch_ = 0;
    std::function<void()> wake_;
};

// The bookkeeping of one timer: whether its last tick found nothing to do.
class TickRecord {
public:
    // Returns true when the tick that just ran from `before` to `after` can sleep.
    bool idleAfter(std::uint64_t before, std::uint64_t after) {
        const bool idle = before == after && before == last_;
        last_ = after;
        return idle;
    }

private:
    std::uint64_t last_ = ~std::uint64_t(0);
};

// A shared value whose changes count as activity.
template <typename T> class Watched {
public:
    explicit Watched(Activity& activity) : activity_(&activity) {}
    Watched(const Watched&) = default;
    Watched& operator=(const Watched& other) { return *this = other.value_; }
    Watched& operator=(T value) {
        if (value != value_) {
            value_ = value;
            activity_->changed();
        }
        return *this;
    }
    operator T() const { return value_; } // NOLINT: reads as the plain value it holds

private:
    Activity* activity_;
    T value_ = 0;
};

} // namespace platform
