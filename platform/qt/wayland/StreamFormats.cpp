/*
 * Settles with PipeWire which raw video a stream carries and finds the pixels in its buffers.
 * enumFormat and bufferParams write what is acceptable into the caller's builder. formatOf reads
 * the format that was agreed on, and frameIn needs that result to check and view each buffer.
 */
#include "platform/qt/wayland/StreamFormats.h"

#include <spa/param/video/format-utils.h>

namespace platform::qt::wayland {

namespace {

struct FormatName {
    spa_video_format format;
    const char* name;
};

// The formats asked for, the compositors' usual ones first.
constexpr FormatName kFormats[] = {
    {SPA_VIDEO_FORMAT_BGRx, "BGRx"}, {SPA_VIDEO_FORMAT_BGRA, "BGRA"},
    {SPA_VIDEO_FORMAT_RGBx, "RGBx"}, {SPA_VIDEO_FORMAT_RGBA, "RGBA"},
    {SPA_VIDEO_FORMAT_xRGB, "xRGB"}, {SPA_VIDEO_FORMAT_ARGB, "ARGB"},
    {SPA_VIDEO_FORMAT_xBGR, "xBGR"}, {SPA_VIDEO_FORMAT_ABGR, "ABGR"},
    {SPA_VIDEO_FORMAT_RGB, "RGB"},   {SPA_VIDEO_FORMAT_BGR, "BGR"},
};

std::optional<ByteLayout> layoutOfFormat(std::uint32_t format) {
    for (const FormatName& f : kFormats)
        if (f.format == format) return layoutOf(f.name);
    return std::nullopt;
}

} // namespace

const spa_pod* enumFormat(spa_pod_builder& b) {
    spa_pod_frame f{};
    spa_pod_builder_push_object(&b, &f, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    // Each range lists the preferred value first, then the lowest and the highest. A lowest rate
    // of 0/1 also admits streams of variable rate.
    spa_rectangle sizeDef{1280, 720}, sizeMin{1, 1}, sizeMax{16384, 16384};
    spa_fraction rateDef{60, 1}, rateMin{0, 1}, rateMax{1000, 1};
    spa_pod_builder_add(&b, SPA_FORMAT_mediaType, "I", SPA_MEDIA_TYPE_video, //
                        SPA_FORMAT_mediaSubtype, "I", SPA_MEDIA_SUBTYPE_raw, //
                        SPA_FORMAT_VIDEO_size, "?rR", 3, &sizeDef, &sizeMin, &sizeMax,
                        SPA_FORMAT_VIDEO_framerate, "?rF", 3, &rateDef, &rateMin, &rateMax,
                        0);
    spa_pod_builder_prop(&b, SPA_FORMAT_VIDEO_format, 0);
    spa_pod_frame choice{};
    spa_pod_builder_push_choice(&b, &choice, SPA_CHOICE_Enum, 0);
    // An enum choice holds its default followed by the alternatives, so the first format is
    // written twice: 11 ids for the ten in the table.
    spa_pod_builder_id(&b, kFormats[0].format); // the default
    for (const FormatName& fn : kFormats)
        spa_pod_builder_id(&b, fn.format);
    spa_pod_builder_pop(&b, &choice);
    return static_cast<const spa_pod*>(spa_pod_builder_pop(&b, &f));
}

const spa_pod* bufferParams(spa_pod_builder& b) {
    spa_pod_frame f{};
    spa_pod_builder_push_object(&b, &f, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers);
    // Four buffers are preferred, 2 to 16 accepted. The mask names the two memory types that
    // frameIn takes, so a type added to one belongs in the other.
    spa_pod_builder_add(&b, SPA_PARAM_BUFFERS_buffers, "?ri", 3, 4, 2, 16, //
                        SPA_PARAM_BUFFERS_dataType, "?fi", 1,
                        int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr)),
                        0);
    return static_cast<const spa_pod*>(spa_pod_builder_pop(&b, &f));
}

std::optional<StreamFormat> formatOf(const spa_pod* param) {
    std::uint32_t mediaType = 0, mediaSubtype = 0;
    if (!param || spa_format_parse(param, &mediaType, &mediaSubtype) < 0 ||
        mediaType != SPA_MEDIA_TYPE_video || mediaSubtype != SPA_MEDIA_SUBTYPE_raw)
        return std::nullopt;
    spa_video_info_raw info{};
    if (spa_format_video_raw_parse(param, &info) < 0) return std::nullopt;
    // A format outside the table keeps its size but has no layout, which tells it apart from a
    // param that is no raw video. frameIn then gives nothing for its buffers.
    StreamFormat out{layoutOfFormat(info.format), int(info.size.width), int(info.size.height)};
    // frames with a modifier lie in GPU memory, whatever their format
    if (info.flags & SPA_VIDEO_FLAG_MODIFIER) out.layout.reset();
    return out;
}

std::optional<FrameView> frameIn(const spa_buffer& buffer, const StreamFormat& format) {
    // Only the first block is read: the formats in the table are packed, with all channels
    // together.
    if (buffer.n_datas < 1 || !format.layout) return std::nullopt;
    const spa_data& d = buffer.datas[0];
    if ((d.type != SPA_DATA_MemFd && d.type != SPA_DATA_MemPtr) || !d.data || !d.chunk)
        return std::nullopt;
    const spa_chunk& c = *d.chunk;
    if (c.flags & SPA_CHUNK_FLAG_CORRUPTED) return std::nullopt;
    const std::int64_t row = std::int64_t(format.width) * format.layout->bytes;
    // Without a positive stride the rows are taken as tightly packed: 1920 pixels of 4 bytes give
    // 7680.
    const std::int64_t stride = c.stride > 0 ? c.stride : row;
    // The whole frame must lie inside the block: 1080 rows of 7680 bytes take 8294400, plus the
    // offset. The sums are in 64 bits so that large values do not wrap past the check.
    if (stride < row || std::int64_t(c.offset) + stride * format.height > std::int64_t(d.maxsize))
        return std::nullopt;
    return FrameView{static_cast<const std::byte*>(d.data) + c.offset, format.width, format.height,
                     std::ptrdiff_t(stride), *format.layout};
}

} // namespace platform::qt::wayland
