#pragma once

// A window of the Qt backend on its own, without the controls: what it tells its form is
// recorded, the pixels it is handed are made by the test, and what it shows is read back
// from the window's back buffer.

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/qt/QtWindow.h"

struct RecordedEvents : TWindowEvents {
    std::vector<TPointerInput> inputs;
    std::vector<std::pair<int, int>> resizes;
    int ratioChanges = 0;
    int closeRequests = 0;

    void PointerInput(const TPointerInput& input) override { inputs.push_back(input); }
    void ClientResized(int width, int height) override { resizes.emplace_back(width, height); }
    void PixelRatioChanged() override { ++ratioChanges; }
    void CloseRequested() override { ++closeRequests; }
    void SessionEnding() override {}
    void MessagePosted(unsigned, int, int) override {}
};

// A block of pixels, each the colour `colourAt` gives for its place.
inline TPixels MakePixels(int width, int height,
                          const std::function<std::uint32_t(int x, int y)>& colourAt) {
    TPixels pixels;
    pixels.Width = width;
    pixels.Height = height;
    pixels.Data.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.Row(y)[x] = colourAt(x, y);
        }
    }
    return pixels;
}

// What the window last put into its back buffer, in device pixels, as opaque 0xFFRRGGBB.
inline QImage BackBuffer(QWidget& widget) {
    QPaintDevice* device = widget.backingStore() ? widget.backingStore()->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) {
        return {};
    }
    return static_cast<QImage*>(device)->convertToFormat(QImage::Format_RGB32);
}

// Whether the device pixels within `area` of the back buffer are those of `pixels`; the
// first few that differ are named.
inline testing::AssertionResult ShowsPixels(const QImage& shown, const TPixels& pixels,
                                            const QRect& area) {
    std::ostringstream differences;
    int wrong = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const std::uint32_t want = pixels.Row(y)[x];
            const std::uint32_t got = shown.pixel(x, y);
            if (got != want && ++wrong <= 3) {
                differences << " (" << x << ", " << y << ") shows " << std::hex << got
                            << " instead of " << want << std::dec << ";";
            }
        }
    }
    if (wrong == 0) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << wrong << " pixels differ:" << differences.str();
}

// One window of a backend made as the program makes it.
class QtWindowTest : public testing::Test {
  protected:
    QtWindowTest()
        : backend(CreateBackend("quatrolle")),
          window(backend->CreateNativeWindow(events)),
          widget(*QtWidgetOf(window.get())) {}

    // Shows the window at the given client size and lets the window system settle.
    void ShowAtSize(int width, int height) {
        window->SetClientSize(width, height);
        window->Show(40, 30);
        backend->ProcessPending();
        events = {};
    }

    // The client area's size in device pixels, as the back buffer has it.
    QSize DeviceSize() { return BackBuffer(widget).size(); }

    RecordedEvents events;
    std::unique_ptr<TBackend> backend;
    std::unique_ptr<TNativeWindow> window;
    QWidget& widget;
};
