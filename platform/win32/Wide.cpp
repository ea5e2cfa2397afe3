/*
 * Converts UTF-8 to UTF-16 in two calls, one to measure and one to fill.
 */
#include "platform/win32/Wide.h"

#include "platform/Failure.h"

#include "platform/win32/WindowsApi.h"

namespace platform::win32 {

std::wstring widen(std::string_view utf8) {
    // The Windows call treats a length of zero as an error, so empty text is answered here.
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                           int(utf8.size()), nullptr, 0);
    if (length <= 0) throw Failure("a text is not UTF-8");
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), wide.data(),
                        length);
    return wide;
}

} // namespace platform::win32
