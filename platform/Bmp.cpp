// Pictures in BMP files, from the disk or built into the program.

#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Graphics.h"

namespace {

// Reads a little-endian field of a BMP file's headers.
std::uint32_t Field(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) {
        value = value << 8 | bytes[at + i];
    }
    return value;
}

// The BMP file header, and the BITMAPINFOHEADER that the later versions of the info header
// begin with.
constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::uint32_t Uncompressed = 0;  // BI_RGB

// The picture of an uncompressed 24- or 32-bit BMP file, or nothing. Every size the headers
// state is checked against the bytes there are before any pixel is read.
std::optional<TPixels> ReadBmp(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < FileHeaderSize + InfoHeaderSize || bytes[0] != 'B' || bytes[1] != 'M') {
        return std::nullopt;
    }
    const std::uint64_t dataOffset = Field(bytes, 10, 4);
    const std::uint64_t infoSize = Field(bytes, 14, 4);
    const auto width = static_cast<std::int32_t>(Field(bytes, 18, 4));
    const auto height = static_cast<std::int32_t>(Field(bytes, 22, 4));
    const std::uint32_t planes = Field(bytes, 26, 2);
    const std::uint32_t bitsPerPixel = Field(bytes, 28, 2);
    const std::uint32_t compression = Field(bytes, 30, 4);
    if (infoSize < InfoHeaderSize || infoSize > bytes.size() - FileHeaderSize ||
        dataOffset < FileHeaderSize + infoSize || dataOffset > bytes.size() || planes != 1 ||
        (bitsPerPixel != 24 && bitsPerPixel != 32) || compression != Uncompressed || width <= 0 ||
        height == 0) {
        return std::nullopt;
    }
    // A positive height stores the bottom row first.
    const bool bottomUp = height > 0;
    const std::uint64_t rows = height > 0 ? std::uint64_t(height) : 0 - std::uint64_t(height);
    const std::uint64_t bytesPerPixel = bitsPerPixel / 8;
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bytesPerPixel + 3) / 4 * 4;
    if (rows > INT_MAX || rows > (bytes.size() - dataOffset) / stride) {
        return std::nullopt;
    }
    TPixels pixels;
    pixels.Width = width;
    pixels.Height = static_cast<int>(rows);
    pixels.Data.resize(static_cast<std::size_t>(width) * rows);
    for (int y = 0; y < pixels.Height; ++y) {
        const std::uint64_t stored = bottomUp ? rows - 1 - static_cast<std::uint64_t>(y) : y;
        const std::uint8_t* in = bytes.data() + dataOffset + stored * stride;
        std::uint32_t* out = pixels.Row(y);
        for (int x = 0; x < width; ++x, in += bytesPerPixel) {
            out[x] = PackColor({in[2], in[1], in[0]});
        }
    }
    return pixels;
}

std::map<std::string, std::vector<std::uint8_t>, std::less<>>& BuiltInPictures() {
    static std::map<std::string, std::vector<std::uint8_t>, std::less<>> pictures;
    return pictures;
}

}  // namespace

bool TBitmap::LoadFromBmp(std::span<const std::uint8_t> bytes) {
    auto picture = ReadBmp(bytes);
    if (!picture) {
        return false;
    }
    TakePixels(std::move(*picture));
    return true;
}

namespace {

// Opens a file by its name as the system spells it: in wide characters on Windows.
std::FILE* OpenForReading(const char* name) {
    return std::fopen(name, "rb");
}

#ifdef _WIN32
std::FILE* OpenForReading(const wchar_t* name) {
    return _wfopen(name, L"rb");
}
#endif

}  // namespace

bool TBitmap::LoadFromFile(const char* path) {
    if (!path) {
        return false;
    }
    const std::string_view name(path);
    if (name.starts_with(":/")) {
        const auto bytes = BuiltInPicture(std::string(name));
        return !bytes.empty() && LoadFromBmp(bytes);
    }
    // Names are UTF-8 on every system; C's streams read the file, as C++'s would bring their
    // locales into the page's module, where they took half its size.
    const std::filesystem::path file(std::u8string(name.begin(), name.end()));
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(OpenForReading(file.c_str()),
                                                                 &std::fclose);
    if (!stream) {
        return false;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[4096];
    for (std::size_t read; (read = std::fread(block, 1, sizeof block, stream.get())) > 0;) {
        bytes.insert(bytes.end(), block, block + read);
    }
    return LoadFromBmp(bytes);
}

void RegisterBuiltInPicture(const std::string& name, std::span<const std::uint8_t> bmpBytes) {
    BuiltInPictures()[name].assign(bmpBytes.begin(), bmpBytes.end());
}

std::span<const std::uint8_t> BuiltInPicture(const std::string& name) {
    const auto& pictures = BuiltInPictures();
    const auto found = pictures.find(name);
    return found == pictures.end() ? std::span<const std::uint8_t>{} : found->second;
}
