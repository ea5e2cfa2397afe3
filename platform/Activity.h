#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Counts everything that can change what a timer tick reads: an event reaching
// the program (a window moved, resized, changed state or visibility; a menu
// command), and a change of the state the windows share. A tick during which the
// count stood still changed nothing, so its next tick would see the same world and
// do nothing again: the engine lets such a timer sleep until the count moves, and
// an idle program does not wake up at all.
class Activity {
public:
    void changed() {
        ++epoch_;
        if (wake_) wake_();
    }
    [[nodiscard]] std::uint64_t epoch() const { return epoch_; }
    // Called on every change, so the engine can wake sleeping timers at once.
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
