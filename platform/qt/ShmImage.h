#pragma once

#include "platform/ImageStorage.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct xcb_connection_t;

namespace platform::qt {

// Memory the X server can map as well: an anonymous memory file, handed to the server
// over the socket. It has no name in any namespace, so however either side ends
// nothing is left behind: the kernel frees it once the last mapping goes.
class SharedMemory {
public:
    // `name` only labels the mapping (/proc/<pid>/maps shows "/memfd:<name>").
    SharedMemory(const char* name, std::size_t bytes); // throws Failure
    ~SharedMemory();
    SharedMemory(SharedMemory&& other) noexcept;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;
    SharedMemory& operator=(SharedMemory&&) = delete;

    [[nodiscard]] std::uint8_t* bytes() const { return static_cast<std::uint8_t*>(address_); }
    [[nodiscard]] std::size_t size() const { return bytes_; }
    [[nodiscard]] int descriptor() const { return fd_; }

private:
    int fd_ = -1;
    void* address_ = nullptr;
    std::size_t bytes_;
};

// Shared memory as the server holds it on one connection; the server lets go of it
// when this is destroyed or when the connection ends.
class ShmAttachment {
public:
    // How a refusal is told. Awaited: the constructor waits for the server and throws
    // Failure. AmongEvents, on a connection whose events nobody else reads: it returns at
    // once, and a refusal comes back among those events as an error naming sequence().
    enum class Answer { Awaited, AmongEvents };
    ShmAttachment() = default;
    ShmAttachment(xcb_connection_t* connection, const SharedMemory& memory,
                  Answer answer = Answer::Awaited);
    ~ShmAttachment();
    ShmAttachment(ShmAttachment&& other) noexcept;
    ShmAttachment& operator=(ShmAttachment&& other) noexcept;

    [[nodiscard]] std::uint32_t seg() const { return seg_; }
    [[nodiscard]] unsigned int sequence() const { return sequence_; }
    explicit operator bool() const { return seg_ != 0; }

private:
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t seg_ = 0;
    unsigned int sequence_ = 0; // of the attach request
};

// Whether the server takes memory through the socket: MIT-SHM 1.2 or later, on a
// local socket (only that one carries descriptors).
[[nodiscard]] bool takesSharedMemory(xcb_connection_t* connection);

// A picture area's persistent image in shared memory, packed rows of 0xFFRRGGBB, so
// the screen can be read straight into it.
class ShmImage final : public ImageStorage {
public:
    ShmImage(int width, int height); // throws Failure
    [[nodiscard]] PixelView view() override { return view_; }
    // A new shape in the same memory comes under a new memory(): a reader that attached
    // the old shape (and made its drawing target of that size) takes it as gone.
    [[nodiscard]] bool reshape(int width, int height) override;
    [[nodiscard]] PixelView pixels() const { return view_; }
    // Shared, so a reader that attached it can tell when the image is gone.
    [[nodiscard]] std::shared_ptr<const SharedMemory> memory() const { return memory_; }

private:
    std::shared_ptr<SharedMemory> memory_;
    PixelView view_;
};

// The largest image kept in shared memory: 256 MiB, twice a 7680 x 4320 screen at 4
// bytes a pixel. A memory file is not weighed against the memory the
// machine has when it is made, so a size far beyond it would be granted and only fail
// once filled, ending the program; plain memory is refused at once, as a Failure.
inline constexpr std::size_t kMostSharedImageBytes = std::size_t(256) << 20;

// The Qt picture areas' image storage: shared memory where the kernel gives it (an
// empty image needs none; a very large one gets plain memory), else plain memory.
[[nodiscard]] std::unique_ptr<ImageStorage> sharedImage(int width, int height);

} // namespace platform::qt
