// What the Wayland reader asks of a monitor's stream and what it makes of the
// answers: the formats it offers against what compositors offer (shared memory
// agreed, DMA-BUF and unreadable formats refused in the negotiation), the format
// the stream settles on, and which buffers count as a whole frame.

#include "platform/qt/wayland/StreamFormats.h"

#include <gtest/gtest.h>

#include <spa/param/video/format-utils.h>
#include <spa/param/video/type-info.h>
#include <spa/pod/filter.h>
#include <spa/pod/iter.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

using namespace platform::qt::wayland;

namespace {

constexpr std::uint64_t kLinear = 0; // DRM_FORMAT_MOD_LINEAR

std::string formatName(std::uint32_t id) {
    for (const spa_type_info* t = spa_type_video_format; t->name; ++t)
        if (t->type == id) {
            const std::string full = t->name; // "Spa:Enum:VideoFormat:BGRx"
            return full.substr(full.rfind(':') + 1);
        }
    return "?";
}

// What a compositor offers for a monitor: one fixed format at the monitor's size,
// in shared memory, or as a DMA-BUF when `modifier` (which compositors mark
// mandatory: a peer that does not name it cannot have the buffers).
struct Offer {
    spa_video_format format = SPA_VIDEO_FORMAT_BGRx;
    bool modifier = false;
};

const spa_pod* offered(spa_pod_builder& b, const Offer& o) {
    spa_pod_frame f{};
    spa_pod_builder_push_object(&b, &f, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    const spa_rectangle size{1280, 720};
    const spa_fraction rate{0, 1};
    spa_pod_builder_add(&b, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
                        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
                        SPA_FORMAT_VIDEO_format, SPA_POD_Id(o.format),
                        SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size),
                        SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate), 0);
    if (o.modifier) {
        spa_pod_builder_prop(&b, SPA_FORMAT_VIDEO_modifier,
                             SPA_POD_PROP_FLAG_MANDATORY | SPA_POD_PROP_FLAG_DONT_FIXATE);
        spa_pod_builder_long(&b, std::int64_t(kLinear));
    }
    return static_cast<const spa_pod*>(spa_pod_builder_pop(&b, &f));
}

// The format both sides agree on, as PipeWire's negotiation finds it (the offer
// filtered by what the reader takes, then fixed); nothing
// when they have none in common.
struct Negotiation {
    std::array<std::uint8_t, 2048> storage{};
    spa_pod_builder b{};
    const spa_pod* agreed = nullptr;

    explicit Negotiation(const Offer& o) {
        std::array<std::uint8_t, 1024> offerStorage{}, oursStorage{};
        spa_pod_builder ob{}, wb{};
        spa_pod_builder_init(&ob, offerStorage.data(), std::uint32_t(offerStorage.size()));
        spa_pod_builder_init(&wb, oursStorage.data(), std::uint32_t(oursStorage.size()));
        const spa_pod* offer = offered(ob, o);
        const spa_pod* ours = enumFormat(wb);
        spa_pod_builder_init(&b, storage.data(), std::uint32_t(storage.size()));
        spa_pod* result = nullptr;
        if (spa_pod_filter(&b, &result, offer, ours) < 0) return;
        spa_pod_fixate(result); // as the stream does before it tells the format
        agreed = result;
    }
};

} // namespace

TEST(StreamFormats, EveryFormatOfferedIsOneTheReaderTakesApart) {
    std::array<std::uint8_t, 1024> storage{};
    spa_pod_builder b{};
    spa_pod_builder_init(&b, storage.data(), std::uint32_t(storage.size()));
    const spa_pod* ours = enumFormat(b);
    const spa_pod_prop* prop =
        spa_pod_find_prop(ours, nullptr, SPA_FORMAT_VIDEO_format);
    ASSERT_TRUE(prop);
    std::uint32_t count = 0, choice = 0;
    const spa_pod* values = spa_pod_get_values(&prop->value, &count, &choice);
    ASSERT_EQ(choice, std::uint32_t(SPA_CHOICE_Enum));
    const auto* ids = static_cast<const std::uint32_t*>(SPA_POD_BODY_CONST(values));
    std::vector<std::string> names;
    for (std::uint32_t i = 1; i < count; ++i) { // the first is the default
        names.push_back(formatName(ids[i]));
        EXPECT_TRUE(layoutOf(names.back())) << names.back() << " is offered but cannot be read";
    }
    EXPECT_EQ(names, (std::vector<std::string>{"BGRx", "BGRA", "RGBx", "RGBA", "xRGB", "ARGB",
                                               "xBGR", "ABGR", "RGB", "BGR"}));
    EXPECT_FALSE(spa_pod_find_prop(ours, nullptr, SPA_FORMAT_VIDEO_modifier))
        << "naming a modifier would let the compositor send DMA-BUFs";
}

TEST(StreamFormats, BuffersAreAskedForInSharedMemoryOnly) {
    std::array<std::uint8_t, 512> storage{};
    spa_pod_builder b{};
    spa_pod_builder_init(&b, storage.data(), std::uint32_t(storage.size()));
    const spa_pod* params = bufferParams(b);
    const spa_pod_prop* prop = spa_pod_find_prop(params, nullptr, SPA_PARAM_BUFFERS_dataType);
    ASSERT_TRUE(prop);
    std::uint32_t count = 0, choice = 0;
    const spa_pod* values = spa_pod_get_values(&prop->value, &count, &choice);
    ASSERT_EQ(choice, std::uint32_t(SPA_CHOICE_Flags));
    const int types = *static_cast<const int*>(SPA_POD_BODY_CONST(values));
    EXPECT_EQ(types, (1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr));
    EXPECT_FALSE(types & (1 << SPA_DATA_DmaBuf));
}

// Each compositor offer against the reader's: what they agree on, and what the
// reader then makes of the agreed format.
TEST(StreamFormats, ANegotiationAgreesOnReadableSharedMemoryFramesOnly) {
    const struct {
        const char* name;
        Offer offer;
        const char* agreedAs; // nullptr: refused in the negotiation
    } cases[] = {
        {"BGRx in shared memory (mutter, kwin)", {SPA_VIDEO_FORMAT_BGRx, false}, "BGRx"},
        {"RGBA in shared memory", {SPA_VIDEO_FORMAT_RGBA, false}, "RGBA"},
        {"xBGR in shared memory", {SPA_VIDEO_FORMAT_xBGR, false}, "xBGR"},
        {"RGB, three bytes a pixel", {SPA_VIDEO_FORMAT_RGB, false}, "RGB"},
        {"BGRx as a linear DMA-BUF", {SPA_VIDEO_FORMAT_BGRx, true}, nullptr},
        {"RGBA as a DMA-BUF", {SPA_VIDEO_FORMAT_RGBA, true}, nullptr},
        {"I420 (a video encoder's)", {SPA_VIDEO_FORMAT_I420, false}, nullptr},
        {"NV12", {SPA_VIDEO_FORMAT_NV12, false}, nullptr},
        {"xRGB with 10-bit channels", {SPA_VIDEO_FORMAT_xRGB_210LE, false}, nullptr},
    };
    for (const auto& c : cases) {
        const Negotiation n(c.offer);
        if (!c.agreedAs) {
            EXPECT_FALSE(n.agreed) << c.name << ": must be refused";
            continue;
        }
        ASSERT_TRUE(n.agreed) << c.name << ": must be agreed";
        const auto format = formatOf(n.agreed);
        ASSERT_TRUE(format) << c.name;
        EXPECT_EQ(format->layout, layoutOf(c.agreedAs)) << c.name;
        EXPECT_EQ(format->width, 1280) << c.name;
        EXPECT_EQ(format->height, 720) << c.name;
    }
}

// A producer that forces a format past the negotiation is told apart: the stream
// then counts as sending what cannot be read.
TEST(StreamFormats, AFormatForcedPastTheNegotiationHasNoLayout) {
    for (const Offer o : {Offer{SPA_VIDEO_FORMAT_I420, false}, Offer{SPA_VIDEO_FORMAT_BGRx, true},
                          Offer{SPA_VIDEO_FORMAT_xRGB_210LE, false}}) {
        std::array<std::uint8_t, 1024> storage{};
        spa_pod_builder b{};
        spa_pod_builder_init(&b, storage.data(), std::uint32_t(storage.size()));
        const auto format = formatOf(offered(b, o));
        ASSERT_TRUE(format) << formatName(o.format);
        EXPECT_FALSE(format->layout) << formatName(o.format) << (o.modifier ? " (DMA-BUF)" : "");
    }
    EXPECT_FALSE(formatOf(nullptr));
}

TEST(StreamFormats, OnlyAWholeFrameInMappedSharedMemoryIsUsed) {
    const StreamFormat format{layoutOf("BGRx"), 4, 3};
    std::vector<std::byte> memory(256);
    struct Case {
        const char* name;
        spa_data_type type = SPA_DATA_MemFd;
        bool mapped = true;
        std::uint32_t offset = 16, stride = 20, maxsize = 256;
        std::int32_t flags = 0;
        bool used = true;
    };
    const Case cases[] = {
        {"a padded frame in a memfd"},
        {"plain memory", SPA_DATA_MemPtr},
        {"no stride given: rows are packed", SPA_DATA_MemFd, true, 0, 0},
        {"a DMA-BUF, even mapped", SPA_DATA_DmaBuf, true, 16, 20, 256, 0, false},
        {"not mapped", SPA_DATA_MemFd, false, 16, 20, 256, 0, false},
        {"marked corrupted", SPA_DATA_MemFd, true, 16, 20, 256, SPA_CHUNK_FLAG_CORRUPTED, false},
        {"rows shorter than the width", SPA_DATA_MemFd, true, 16, 12, 256, 0, false},
        {"fewer bytes than the rows", SPA_DATA_MemFd, true, 16, 20, 75, 0, false},
        {"the offset pushes it past the end", SPA_DATA_MemFd, true, 200, 20, 256, 0, false},
    };
    for (const Case& c : cases) {
        spa_chunk chunk{c.offset, 0, std::int32_t(c.stride), c.flags};
        spa_data data{};
        data.type = c.type;
        data.maxsize = c.maxsize;
        data.data = c.mapped ? memory.data() : nullptr;
        data.chunk = &chunk;
        spa_buffer buffer{};
        buffer.n_datas = 1;
        buffer.datas = &data;
        const auto frame = frameIn(buffer, format);
        ASSERT_EQ(frame.has_value(), c.used) << c.name;
        if (!frame) continue;
        EXPECT_EQ(frame->data, memory.data() + c.offset) << c.name;
        EXPECT_EQ(frame->stride, c.stride ? c.stride : 16) << c.name;
        EXPECT_EQ(frame->width, 4) << c.name;
        EXPECT_EQ(frame->height, 3) << c.name;
    }
    const spa_buffer empty{};
    EXPECT_FALSE(frameIn(empty, format)) << "no data at all";
    EXPECT_FALSE(frameIn(spa_buffer{}, StreamFormat{std::nullopt, 4, 3}));
}
