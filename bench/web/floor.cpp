// The web floor: the least a page built as the game's is can do before its first frame. It
// sizes one canvas as the game's client area, fills it with one colour from the module's
// memory through putImageData, as the game presents its frames, and notes when it did.

#include <emscripten.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kClientWidth = 688;
constexpr int kClientHeight = 408;

// clang-format off
EM_JS(double, floor_ratio, (), { return window.devicePixelRatio || 1; });

EM_JS(void, floor_present, (const std::uint8_t* rgba, int width, int height, double ratio), {
    const canvas = document.getElementById('window');
    canvas.width = width;
    canvas.height = height;
    canvas.style.width = (width / ratio) + 'px';
    canvas.style.height = (height / ratio) + 'px';
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
    window.floorFirstFrame = performance.now();
});
// clang-format on

}  // namespace

int main() {
    const double ratio = floor_ratio();
    const int width = static_cast<int>(kClientWidth * ratio + 0.5);
    const int height = static_cast<int>(kClientHeight * ratio + 0.5);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 0x00;
        rgba[i + 1] = 0x80;
        rgba[i + 2] = 0x80;
        rgba[i + 3] = 0xff;
    }
    floor_present(rgba.data(), width, height, ratio);
    return 0;
}
