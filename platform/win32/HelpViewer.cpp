/*
 * Finds a help file, converts it to text and shows it in a window that is created on first use and
 * afterwards only hidden and shown again. show() reads through readHelp, which relies on
 * resolveHelpFile for the path, and passes the bytes through helpText and widen into a read-only
 * edit control. That control is the window's only child, so both show() and helpProc find it with
 * GW_CHILD. registerClass must have run before the first show().
 */
#include "platform/win32/HelpViewer.h"

#include "platform/win32/HelpText.h"
#include "platform/win32/Resources.h"
#include "platform/win32/Wide.h"

#include <fstream>
#include <iterator>

namespace platform::win32 {

namespace {

constexpr wchar_t kHelpClass[] = L"QuorvelHelp";
const wchar_t* const kHelpTitle = L"Quorvel ヘルプ";
// Far above any help we ship; it only keeps a stray large file from being read whole.
constexpr std::uintmax_t kMaxHelpBytes = 1024 * 1024;
constexpr int kHelpWidth = 560;
constexpr int kHelpHeight = 480;
constexpr int kHelpFontPixels = 14;

// Rejects whatever could lead out of the searched folders: separators, a drive's colon, and the
// two dot names.
bool isBareName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The length 4 is given because the set includes a NUL, at which a plain C string would end.
    return name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

std::filesystem::path programDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // When the buffer is too small the call fills it and returns its full size, so only a
        // smaller result is a complete path. The buffer grows from 260 characters to 520 and so
        // on.
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        // The empty path tells resolveHelpFile that there is no folder to search.
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return std::filesystem::path(path).parent_path();
        }
        path.resize(path.size() * 2); // a long path: the program may live deep down
    }
}

enum class ReadResult { Read, Missing, Unreadable };

ReadResult readHelp(const std::string& bareName, std::string& text) {
    const auto path = resolveHelpFile(bareName);
    if (!path) return ReadResult::Missing;
    std::error_code error;
    // The size is asked before anything is read, and the error_code form reports a failure as a
    // value, which becomes Unreadable.
    const std::uintmax_t size = std::filesystem::file_size(*path, error);
    if (error || size > kMaxHelpBytes) return ReadResult::Unreadable;
    std::ifstream file(*path, std::ios::binary);
    if (!file) return ReadResult::Unreadable;
    text.assign(std::istreambuf_iterator<char>(file), {});
    return file.bad() ? ReadResult::Unreadable : ReadResult::Read;
}

LRESULT CALLBACK helpProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        // There is no child yet while the window itself is being created, and the size messages of
        // that time are passed over.
        if (HWND text = GetWindow(window, GW_CHILD))
            MoveWindow(text, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_CLOSE:
        ShowWindow(window, SW_HIDE); // kept for the next time, and gone with the program
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

std::optional<std::filesystem::path> resolveHelpFile(const std::string& bareName) {
    if (!isBareName(bareName)) return std::nullopt;
    const std::filesystem::path directory = programDirectory();
    if (directory.empty()) return std::nullopt;
    const std::filesystem::path name = std::filesystem::path(widen(bareName));
    for (const auto& candidate : {directory / name, directory / ".." / "share" / "quorvel" / name}) {
        std::error_code error;
        // The first regular file wins, so one beside the program hides one in the data folder.
        // Normalising removes the "..": bin\..\share\quorvel becomes share\quorvel.
        if (std::filesystem::is_regular_file(candidate, error)) return candidate.lexically_normal();
    }
    return std::nullopt;
}

void HelpViewer::registerClass(HINSTANCE instance) {
    WNDCLASSEXW cls = windowClass(instance, helpProc, kHelpClass);
    // A class background may be a system colour number plus one in place of a brush handle.
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    cls.hIcon = programIcon(GetSystemMetrics(SM_CXICON));
    cls.hIconSm = programIcon(GetSystemMetrics(SM_CXSMICON));
    RegisterClassExW(&cls);
}

void HelpViewer::show(HWND owner, const std::string& bareName) {
    std::string html;
    if (const ReadResult result = readHelp(bareName, html); result != ReadResult::Read) {
        const std::wstring name = widen(bareName);
        const std::wstring message = result == ReadResult::Missing
                                         ? L"ヘルプ ファイル \"" + name + L"\" が見つかりません。"
                                         : L"ヘルプ ファイル \"" + name + L"\" を読み込めません。";
        MessageBoxW(owner, message.c_str(), L"Quorvel", MB_OK | MB_ICONWARNING);
        return;
    }
    // Converted before the window is touched: text that is not UTF-8 makes widen throw, and an
    // open window keeps what it showed.
    const std::wstring text = widen(helpText(html));
    if (!window_) {
        window_.reset(CreateWindowExW(0, kHelpClass, kHelpTitle, WS_OVERLAPPEDWINDOW,
                                      CW_USEDEFAULT, CW_USEDEFAULT, kHelpWidth, kHelpHeight,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
        if (!window_) return;
        // fontOf takes points, so pixels are converted first: 14 * 72 / 96 = 10.5 points, which it
        // turns back into 14 pixels.
        font_ = fontOf({"ＭＳ Ｐゴシック", kHelpFontPixels * 72.0 / 96.0, false});
        RECT client{};
        GetClientRect(window_.get(), &client);
        HWND edit = CreateWindowExW(0, L"EDIT", nullptr,
                                    WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE |
                                        ES_READONLY | ES_AUTOVSCROLL,
                                    0, 0, client.right, client.bottom, window_.get(), nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
        SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
    }
    HWND edit = GetWindow(window_.get(), GW_CHILD);
    SetWindowTextW(edit, text.c_str());
    // The caret goes to the start and is scrolled into view, so the text opens at its top.
    SendMessageW(edit, EM_SETSEL, 0, 0);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    // SW_SHOW alone would leave a minimised window minimised.
    if (IsIconic(window_.get())) ShowWindow(window_.get(), SW_RESTORE);
    ShowWindow(window_.get(), SW_SHOW);
    SetForegroundWindow(window_.get());
}

void HelpViewer::close() {
    // The window and its control stay alive for the next show().
    if (window_) ShowWindow(window_.get(), SW_HIDE);
}

} // namespace platform::win32
