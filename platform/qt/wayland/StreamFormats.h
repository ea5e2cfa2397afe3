#pragma once

#include "platform/qt/wayland/FrameMapping.h"

#include <spa/buffer/buffer.h>
#include <spa/pod/builder.h>

#include <cstdint>
#include <optional>

namespace platform::qt::wayland {

// What the reader asks of a monitor's stream and what it makes of the answers,
// apart from any live stream.

// Every raw format whose bytes the reader can take apart, any size, any rate, and
// no DMA-BUF modifier: a compositor then gives the frames in shared memory, which
// this process reads without the GPU (a DMA-BUF, tiled or not, would need the
// GPU's fences and a read back).
const spa_pod* enumFormat(spa_pod_builder& b);
// Buffers in memory this process can map: shared memory or plain pointers.
const spa_pod* bufferParams(spa_pod_builder& b);

// The format the stream settled on.
struct StreamFormat {
    std::optional<ByteLayout> layout; // nothing: a format the reader cannot take apart
    int width = 0;
    int height = 0;
};
// Nothing for a param that is no raw video format.
[[nodiscard]] std::optional<StreamFormat> formatOf(const spa_pod* param);

// The frame a buffer holds, or nothing when it is no whole frame the reader may
// use: not in mapped shared memory, marked corrupted, or smaller than the
// format's size needs.
[[nodiscard]] std::optional<FrameView> frameIn(const spa_buffer& buffer, const StreamFormat& format);

} // namespace platform::qt::wayland
