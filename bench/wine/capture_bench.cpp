// The capture tick of the real program on the Win32 engine (GetDC of the desktop,
// BitBlt into the buffer, the doubling into the view) against its reference in the
// same run: a bare GetDC + BitBlt(SRCCOPY) into a DIB section of the buffer's size and
// the same doubling loop. Prints the medians of ROUNDS rounds of TICKS ticks each.
#include "app/Program.h"
#include "platform/Stretch.h"
#include "platform/win32/Win32Engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double now() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return double(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / frequency;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One tick of the reference: what the capture does with nothing but the bare calls.
void bareTick(HBITMAP section, HDC memory, void* bits, platform::Bitmap& view, int width,
              int height, POINT origin) {
    HWND desktop = GetDesktopWindow();
    HDC screen = GetDC(desktop);
    HGDIOBJ old = SelectObject(memory, section);
    BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    SelectObject(memory, old);
    ReleaseDC(desktop, screen);
    GdiFlush();
    const platform::ConstPixelView buffer(static_cast<const platform::Pixel*>(bits), width, height,
                                          width);
    platform::stretchNearest(buffer, view.view(), {0, 0, width * 2, height * 2});
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    const int rounds = std::max(3, std::atoi(std::getenv("ROUNDS") ? std::getenv("ROUNDS") : "9"));
    const int ticks = std::max(10, std::atoi(std::getenv("TICKS") ? std::getenv("TICKS") : "200"));
    platform::win32::Win32Engine engine(instance);
    app::Program program(engine);
    program.form1Window->Show(); // loads both forms and lays out the view
    const int width = program.form1.Picture1.Width();
    const int height = program.form1.Picture1.Height();
    const double lensRight = (program.form3Window->Left() + program.form3Window->Width()) / 15;
    const double lensBottom = (program.form3Window->Top() + program.form3Window->Height()) / 15;
    const POINT origin{LONG(lensRight), LONG(lensBottom)};

    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    platform::Bitmap view(width * 2, height * 2, 0);

    std::vector<double> program_us, bare_us;
    for (int r = 0; r < rounds; ++r) {
        double start = now();
        for (int i = 0; i < ticks; ++i) {
            program.shared.refreshFlag = 1;
            program.form1.Timer1_Timer();
        }
        program_us.push_back((now() - start) / ticks * 1e6);
        start = now();
        for (int i = 0; i < ticks; ++i)
            bareTick(section, memory, bits, view, width, height, origin);
        bare_us.push_back((now() - start) / ticks * 1e6);
    }
    DeleteObject(section);
    DeleteDC(memory);
    const double p = median(program_us), b = median(bare_us);
    std::printf("capture tick (buffer %dx%d): program %.1f us, bare BitBlt + doubling %.1f us, "
                "ratio %.2f\n",
                width, height, p, b, p / b);
    engine.End();
    return 0;
}
