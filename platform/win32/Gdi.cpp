#include "platform/win32/Gdi.h"

#include <climits>
#include <cstddef>

std::optional<TDib> TDib::Make(int width, int height) {
    constexpr long long BytesPerPixel = 4;
    if (width <= 0 || height <= 0 || BytesPerPixel * width * height > INT_MAX) {
        return std::nullopt;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    TDib dib;
    void* bits = nullptr;
    dib.bitmap_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    dib.dc_.reset(CreateCompatibleDC(nullptr));
    if (!dib.bitmap_ || !dib.dc_ || !SelectObject(dib.dc_.get(), dib.bitmap_.get())) {
        return std::nullopt;
    }
    dib.bits_ = static_cast<std::uint32_t*>(bits);
    dib.width_ = width;
    dib.height_ = height;
    return dib;
}

std::wstring Widen(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}
