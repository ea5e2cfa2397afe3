#pragma once

#include "platform/win32/WindowsApi.h"

#include <objbase.h>

#include <memory>

namespace platform::win32 {

// A COM interface held for one scope and released when it goes.
struct ComRelease {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <typename T> using ComPtr = std::unique_ptr<T, ComRelease>;

// COM on this thread for as long as the object lives (the imaging component is COM).
class ComApartment {
public:
    ComApartment() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComApartment() {
        if (ok_) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool ok_;
};

} // namespace platform::win32
