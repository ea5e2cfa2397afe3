#pragma once

#include <future>
#include <memory>
#include <pthread.h>

namespace platform::qt {

// Starts a thread that the kernel may not put on the calling thread's core; false when no
// thread could be made. Made beside the main thread, a thread of the start was often put on
// the main thread's own core and took turns with it while other cores idled.
[[nodiscard]] bool startOffThisCore(pthread_t& thread, void* (*run)(void*), void* argument);

// Work of the start done on a thread of its own (see startOffThisCore) while the main thread
// goes on; the thread is joined when the task is dropped, so nothing it touches is torn down
// under it. Where no thread can be had, the work is done at once on the caller's.
template <typename R> class StartTask {
public:
    StartTask() = default;
    template <typename Work>
    explicit StartTask(Work work)
        : task_(std::make_unique<std::packaged_task<R()>>(std::move(work))),
          result_(task_->get_future()) {
        running_ = startOffThisCore(thread_, &StartTask::run, task_.get());
        if (!running_) (*task_)();
    }
    StartTask(StartTask&& other) noexcept { take(other); }
    StartTask& operator=(StartTask&& other) noexcept {
        if (this != &other) {
            join();
            take(other);
        }
        return *this;
    }
    StartTask(const StartTask&) = delete;
    StartTask& operator=(const StartTask&) = delete;
    ~StartTask() { join(); }

    [[nodiscard]] bool valid() const { return result_.valid(); }
    void wait() const { result_.wait(); }
    R get() { return result_.get(); }

private:
    static void* run(void* task) {
        (*static_cast<std::packaged_task<R()>*>(task))();
        return nullptr;
    }
    void join() {
        if (running_) pthread_join(thread_, nullptr);
        running_ = false;
    }
    void take(StartTask& other) {
        task_ = std::move(other.task_);
        result_ = std::move(other.result_);
        thread_ = other.thread_;
        running_ = other.running_;
        other.running_ = false;
    }

    std::unique_ptr<std::packaged_task<R()>> task_;
    std::future<R> result_;
    pthread_t thread_{};
    bool running_ = false;
};

} // namespace platform::qt
