/*
 * Puts a picture on the clipboard in two encodings built side by side in memory. SetData has dibOf
 * and pngOf make the bytes, opens and empties the clipboard, then put() copies each block into
 * global memory and hands it over. Errors surface as Failure, and the scope and pointer types undo
 * whatever was begun. pngOf needs COM on the calling thread, which the clipboard object's com_
 * member asks for when it is built.
 */
#include "platform/win32/Win32Clipboard.h"

#include "platform/Failure.h"

#include <wincodec.h>

#include <cstring>

namespace platform::win32 {

namespace {

// The clipboard is open for one scope and closed whatever happens in it.
class OpenClipboardScope {
public:
    explicit OpenClipboardScope(HWND owner) {
        // When this throws the destructor does not run, so CloseClipboard is called only after a
        // successful open.
        if (!OpenClipboard(owner)) throw Failure("OpenClipboard failed");
    }
    ~OpenClipboardScope() { CloseClipboard(); }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
};

struct GlobalFree_ {
    void operator()(void* memory) const { GlobalFree(memory); }
};
using GlobalPtr = std::unique_ptr<void, GlobalFree_>;

GlobalPtr globalCopyOf(const std::vector<unsigned char>& bytes) {
    // SetClipboardData asks for movable memory, which has an address only between lock and unlock.
    GlobalPtr memory(GlobalAlloc(GMEM_MOVEABLE, bytes.size()));
    if (!memory) throw Failure("GlobalAlloc failed");
    void* at = GlobalLock(memory.get());
    if (!at) throw Failure("GlobalLock failed");
    std::memcpy(at, bytes.data(), bytes.size());
    GlobalUnlock(memory.get());
    return memory;
}

void put(UINT format, const std::vector<unsigned char>& bytes) {
    GlobalPtr memory = globalCopyOf(bytes);
    // Until this succeeds the block still belongs to `memory`, so a refusal frees it. After
    // success it must not be freed here.
    if (!SetClipboardData(format, memory.get())) throw Failure("SetClipboardData failed");
    static_cast<void>(memory.release()); // the clipboard owns it now
}

void check(HRESULT result, const char* what) {
    if (FAILED(result)) throw Failure(std::string("imaging component: ") + what + " failed");
}

// DIB rows are padded to a multiple of four bytes: width 5 needs 15 and takes 16, width 4 needs
// exactly 12.
constexpr std::size_t rowBytes24(int width) {
    return (std::size_t(width) * 3 + 3) & ~std::size_t(3);
}

} // namespace

std::vector<unsigned char> dibOf(ConstPixelView picture) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = picture.width;
    header.biHeight = picture.height; // bottom-up, as every reader of CF_DIB expects
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    const std::size_t stride = rowBytes24(picture.width);
    header.biSizeImage = DWORD(stride * std::size_t(picture.height));
    // The zero fill also sets the padding bytes, which the loop below never writes.
    std::vector<unsigned char> dib(sizeof header + header.biSizeImage, 0);
    std::memcpy(dib.data(), &header, sizeof header);
    for (int y = 0; y < picture.height; ++y) {
        unsigned char* row =
            dib.data() + sizeof header + std::size_t(picture.height - 1 - y) * stride;
        for (int x = 0; x < picture.width; ++x) {
            const Pixel p = picture.at(x, y);
            // Bytes go out lowest first, blue, green, red: 0x00112233 is stored as 33 22 11. The
            // top byte is dropped.
            row[3 * x] = static_cast<unsigned char>(p & 0xFF);
            row[3 * x + 1] = static_cast<unsigned char>((p >> 8) & 0xFF);
            row[3 * x + 2] = static_cast<unsigned char>((p >> 16) & 0xFF);
        }
    }
    return dib;
}

std::vector<unsigned char> pngOf(ConstPixelView picture) {
    IWICImagingFactory* rawFactory = nullptr;
    check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                           IID_PPV_ARGS(&rawFactory)),
          "CoCreateInstance");
    // Each interface is wrapped right after its check, so a later throw releases those already
    // obtained, in reverse order.
    const ComPtr<IWICImagingFactory> factory(rawFactory);
    IStream* rawStream = nullptr;
    // TRUE ties the global memory to the stream: releasing the stream frees it, so the bytes are
    // copied out below and the handle is not freed here.
    check(CreateStreamOnHGlobal(nullptr, TRUE, &rawStream), "CreateStreamOnHGlobal");
    const ComPtr<IStream> stream(rawStream);
    IWICBitmapEncoder* rawEncoder = nullptr;
    check(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &rawEncoder), "CreateEncoder");
    const ComPtr<IWICBitmapEncoder> encoder(rawEncoder);
    check(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache), "Initialize");
    IWICBitmapFrameEncode* rawFrame = nullptr;
    check(encoder->CreateNewFrame(&rawFrame, nullptr), "CreateNewFrame");
    const ComPtr<IWICBitmapFrameEncode> frame(rawFrame);
    check(frame->Initialize(nullptr), "frame Initialize");
    check(frame->SetSize(UINT(picture.width), UINT(picture.height)), "SetSize");
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
    // The call writes the format the encoder will really use back into `format`, so success alone
    // does not mean the request was granted.
    check(frame->SetPixelFormat(&format), "SetPixelFormat");
    if (!IsEqualGUID(format, GUID_WICPixelFormat32bppBGR)) {
        // the encoder wants its own layout: give it 24-bit rows
        format = GUID_WICPixelFormat24bppBGR;
        check(frame->SetPixelFormat(&format), "SetPixelFormat 24");
        if (!IsEqualGUID(format, GUID_WICPixelFormat24bppBGR))
            throw Failure("imaging component: no pixel format it takes");
        std::vector<unsigned char> dib = dibOf(picture);
        const std::size_t stride = rowBytes24(picture.width);
        for (int y = 0; y < picture.height; ++y) // the DIB is bottom-up, PNG top-down
            check(frame->WritePixels(1, UINT(stride), UINT(stride),
                                     dib.data() + sizeof(BITMAPINFOHEADER) +
                                         std::size_t(picture.height - 1 - y) * stride),
                  "WritePixels");
    } else {
        // The stride is in pixels and WritePixels wants bytes. Taking it from the view, not from
        // the width, lets rows be longer than the picture is wide.
        const auto stride = UINT(picture.stride * std::ptrdiff_t(sizeof(Pixel)));
        check(frame->WritePixels(UINT(picture.height), stride, stride * UINT(picture.height),
                                 reinterpret_cast<BYTE*>(const_cast<Pixel*>(picture.bits))),
              "WritePixels");
    }
    // The frame has to be committed before its encoder; only then is the PNG in the stream
    // complete.
    check(frame->Commit(), "frame Commit");
    check(encoder->Commit(), "Commit");
    HGLOBAL memory = nullptr;
    check(GetHGlobalFromStream(stream.get(), &memory), "GetHGlobalFromStream");
    STATSTG stat{};
    check(stream->Stat(&stat, STATFLAG_NONAME), "Stat");
    // The length comes from the stream, because the global block behind it can be larger than what
    // was written.
    std::vector<unsigned char> png(std::size_t(stat.cbSize.QuadPart));
    const void* at = GlobalLock(memory);
    if (!at) throw Failure("GlobalLock failed");
    std::memcpy(png.data(), at, png.size());
    GlobalUnlock(memory);
    return png;
}

Win32Clipboard::Win32Clipboard(HWND owner)
    : owner_(owner), png_(RegisterClipboardFormatW(L"PNG")) {}

void Win32Clipboard::Clear() {
    const OpenClipboardScope open(owner_);
    if (!EmptyClipboard()) throw Failure("EmptyClipboard failed");
}

void Win32Clipboard::SetData(ConstPixelView picture) {
    if (picture.width <= 0 || picture.height <= 0) return; // an empty picture copies nothing
    // Both encodings are made before the clipboard is touched, so a failure leaves it
    // as it was.
    const std::vector<unsigned char> dib = dibOf(picture);
    const std::vector<unsigned char> png = pngOf(picture);
    const OpenClipboardScope open(owner_);
    // Emptying removes the formats of the earlier content and makes owner_ the clipboard's owner.
    if (!EmptyClipboard()) throw Failure("EmptyClipboard failed");
    put(CF_DIB, dib);
    if (png_) put(png_, png);
}

} // namespace platform::win32
