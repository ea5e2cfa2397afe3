#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Counts everything that can change what a timer tick reads: an event reaching
// the program (a window moved, resized, changed state or visibility; a menu
// command), and a change of the state the windows share. SleepingTimers lets a
// timer whose tick left the count standing sleep until it moves again.
class Activity {
public:
    void changed() {
        ++epoch_;
        if (wake_) wake_();
    }
    [[nodiscard]] std::uint64_t epoch() const { return epoch_; }
    // Told of every change: SleepingTimers wakes the sleeping timers.
    void onChange(std::function<void()> wake) { wake_ = std::move(wake); }

private:
    std::uint64_t epoch_ = 0;
    std::function<void()> wake_;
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
