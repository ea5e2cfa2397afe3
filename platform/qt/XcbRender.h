#pragma once

#include "platform/Pixels.h"

#include <cstdint>
#include <memory>
#include <utility>

struct xcb_connection_t;

namespace platform::qt {

// The screen copied into a picture's shared image by the X server itself, opaque as it
// lands: the root window's pixels, whose format has no alpha, composited with Src onto
// a 32-bit ARGB pixmap made over the picture's memory, so every pixel the server writes
// is 0xFFRRGGBB and the program writes none. Used where the server has the Render
// extension, shared-memory pixmaps and a 32-bit ARGB format.
class RenderCopy {
public:
    // A picture's memory as the server draws into it: a pixmap and its picture,
    // freed when this goes.
    class Target {
    public:
        Target() = default;
        // `requests` are the sequence numbers of the requests that made it.
        Target(xcb_connection_t* connection, std::uint32_t pixmap, std::uint32_t picture,
               std::pair<unsigned int, unsigned int> requests = {})
            : connection_(connection), pixmap_(pixmap), picture_(picture), requests_(requests) {}
        ~Target();
        Target(Target&& other) noexcept;
        Target& operator=(Target&& other) noexcept;
        explicit operator bool() const { return picture_ != 0; }
        [[nodiscard]] std::uint32_t picture() const { return picture_; }
        // Whether the request whose sequence number is `sequence` was one that made it.
        [[nodiscard]] bool madeBy(unsigned int sequence) const {
            return sequence != 0 && (sequence == requests_.first || sequence == requests_.second);
        }

    private:
        void free() noexcept;
        xcb_connection_t* connection_ = nullptr;
        std::uint32_t pixmap_ = 0;
        std::uint32_t picture_ = 0;
        std::pair<unsigned int, unsigned int> requests_;
    };

    // None when the server lacks any of what it takes. The connection must be one whose
    // events nobody else reads: a refused copy is reported among them.
    [[nodiscard]] static std::unique_ptr<RenderCopy> on(xcb_connection_t* connection,
                                                        std::uint32_t root, std::uint32_t visual);
    // Made by on(), once the server's formats are known; frees `rootPicture`.
    RenderCopy(xcb_connection_t* connection, std::uint32_t root, std::uint32_t rootPicture,
               std::uint32_t argb)
        : connection_(connection), root_(root), rootPicture_(rootPicture), argb_(argb) {}
    ~RenderCopy();
    RenderCopy(const RenderCopy&) = delete;
    RenderCopy& operator=(const RenderCopy&) = delete;

    // A packed width x height image in the shared memory attached as `seg`, asked for without
    // waiting for the server: a refusal comes back among the connection's events as an error
    // naming one of the requests the target was madeBy().
    [[nodiscard]] Target requestTarget(std::uint32_t seg, int width, int height) const;
    // Copies the screen's `area` to (to.x, to.y) in the target's image and waits until
    // the server has done it. Returns the copy's sequence number, which an error queued
    // among the connection's events names if the server refused it; 0 when the
    // connection failed. Unlike a GetImage the copy is not refused past the screen's
    // edge: the caller must know the screen's size.
    [[nodiscard]] unsigned int copy(const Target& target, Rect area, Point to) const;

private:
    xcb_connection_t* connection_;
    std::uint32_t root_;
    std::uint32_t rootPicture_;
    std::uint32_t argb_; // the 32-bit ARGB picture format
};

} // namespace platform::qt
