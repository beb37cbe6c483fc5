#pragma once

// PNG files of 8-bit RGB pictures, in which the tests keep their reference pictures of the
// window and leave the pictures of a failure. Only red, green and blue are kept.

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Graphics.h"

namespace png_detail {

constexpr std::string_view Signature{"\x89PNG\r\n\x1a\n", 8};
constexpr int RgbBytes = 3;
constexpr int RgbaBytes = 4;
enum Filter : std::uint8_t { None, Sub, Up, Average, Paeth };
constexpr int FilterCount = 5;

inline void AppendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>(value >> shift));
    }
}

inline std::uint32_t ReadBigEndian(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return value;
}

inline void AppendChunk(std::string& out, std::string_view type, std::string_view data) {
    AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t checkedFrom = out.size();
    out += type;
    out += data;
    const auto* checked = reinterpret_cast<const Bytef*>(out.data() + checkedFrom);
    AppendBigEndian(out, static_cast<std::uint32_t>(
                             crc32(0, checked, static_cast<uInt>(out.size() - checkedFrom))));
}

inline std::uint8_t PaethPredictor(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) {
        return static_cast<std::uint8_t>(left);
    }
    return static_cast<std::uint8_t>(toUp <= toUpLeft ? up : upLeft);
}

// What the filter predicts for byte i of a row, from the bytes already known: those of the
// row before and those to its left, `step` bytes a pixel.
inline std::uint8_t Predicted(Filter filter, const std::uint8_t* row, const std::uint8_t* above,
                              std::size_t i, int step) {
    const int left = i >= std::size_t(step) ? row[i - step] : 0;
    const int up = above ? above[i] : 0;
    const int upLeft = above && i >= std::size_t(step) ? above[i - step] : 0;
    switch (filter) {
        case None:
            return 0;
        case Sub:
            return static_cast<std::uint8_t>(left);
        case Up:
            return static_cast<std::uint8_t>(up);
        case Average:
            return static_cast<std::uint8_t>((left + up) / 2);
        case Paeth:
            return PaethPredictor(left, up, upLeft);
    }
    return 0;
}

}  // namespace png_detail

// The pixels as an 8-bit RGB PNG file. Each row takes the filter whose bytes sum smallest as
// signed values, the usual guess at what zlib compresses best.
inline std::string EncodePng(const TPixels& pixels) {
    using namespace png_detail;
    const std::size_t rowBytes = std::size_t(pixels.Width) * RgbBytes;
    std::vector<std::uint8_t> previous;
    std::vector<std::uint8_t> row(rowBytes);
    std::string filtered;
    for (int y = 0; y < pixels.Height; ++y) {
        for (int x = 0; x < pixels.Width; ++x) {
            const TColor c = UnpackColor(pixels.Row(y)[x]);
            row[std::size_t(x) * RgbBytes] = c.Red;
            row[std::size_t(x) * RgbBytes + 1] = c.Green;
            row[std::size_t(x) * RgbBytes + 2] = c.Blue;
        }
        std::string best;
        long bestCost = -1;
        for (int f = 0; f < FilterCount; ++f) {
            std::string candidate(1, static_cast<char>(f));
            long cost = 0;
            for (std::size_t i = 0; i < rowBytes; ++i) {
                const auto byte = static_cast<std::uint8_t>(
                    row[i] - Predicted(Filter(f), row.data(),
                                       previous.empty() ? nullptr : previous.data(), i, RgbBytes));
                candidate.push_back(static_cast<char>(byte));
                cost += byte < 128 ? byte : 256 - byte;
            }
            if (bestCost < 0 || cost < bestCost) {
                best = std::move(candidate);
                bestCost = cost;
            }
        }
        filtered += best;
        previous = row;
    }
    uLongf size = compressBound(static_cast<uLong>(filtered.size()));
    std::string compressed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
                  reinterpret_cast<const Bytef*>(filtered.data()),
                  static_cast<uLong>(filtered.size()), Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    compressed.resize(size);

    std::string header;
    AppendBigEndian(header, static_cast<std::uint32_t>(pixels.Width));
    AppendBigEndian(header, static_cast<std::uint32_t>(pixels.Height));
    // Bit depth 8, colour type 2 (RGB), then the standard compression and filter methods,
    // without interlacing.
    header += std::string{8, 2, 0, 0, 0};
    std::string file(Signature);
    AppendChunk(file, "IHDR", header);
    AppendChunk(file, "IDAT", compressed);
    AppendChunk(file, "IEND", {});
    return file;
}

// The pixels of an 8-bit RGB or RGBA PNG file without interlacing, as written above or by
// any other program; nothing for a file of another kind.
inline std::optional<TPixels> DecodePng(std::string_view file) {
    using namespace png_detail;
    if (file.substr(0, Signature.size()) != Signature) {
        return std::nullopt;
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int step = 0;
    std::string compressed;
    for (std::size_t at = Signature.size(); at + 12 <= file.size();) {
        const std::uint32_t length = ReadBigEndian(file, at);
        if (length > file.size() - at - 12) {
            return std::nullopt;
        }
        const std::string_view type = file.substr(at + 4, 4);
        const std::string_view data = file.substr(at + 8, length);
        if (type == "IHDR" && length >= 13) {
            width = ReadBigEndian(data, 0);
            height = ReadBigEndian(data, 4);
            const int depth = static_cast<std::uint8_t>(data[8]);
            const int colourType = static_cast<std::uint8_t>(data[9]);
            const int interlace = static_cast<std::uint8_t>(data[12]);
            if (depth != 8 || interlace != 0 || (colourType != 2 && colourType != 6)) {
                return std::nullopt;
            }
            step = colourType == 2 ? RgbBytes : RgbaBytes;
        } else if (type == "IDAT") {
            compressed += data;
        }
        at += 12 + length;
    }
    if (step == 0 || width == 0 || height == 0 || width > 1u << 14 || height > 1u << 14) {
        return std::nullopt;
    }
    const std::size_t rowBytes = std::size_t(width) * step;
    std::vector<std::uint8_t> filtered((rowBytes + 1) * height);
    uLongf size = static_cast<uLongf>(filtered.size());
    if (uncompress(filtered.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                   static_cast<uLong>(compressed.size())) != Z_OK ||
        size != filtered.size()) {
        return std::nullopt;
    }
    TPixels pixels;
    pixels.Reset(static_cast<int>(width), static_cast<int>(height), 0);
    std::vector<std::uint8_t> previous;
    std::vector<std::uint8_t> row(rowBytes);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* line = filtered.data() + y * (rowBytes + 1);
        if (line[0] >= FilterCount) {
            return std::nullopt;
        }
        const Filter filter = Filter(line[0]);
        for (std::size_t i = 0; i < rowBytes; ++i) {
            row[i] = static_cast<std::uint8_t>(
                line[1 + i] + Predicted(filter, row.data(),
                                        previous.empty() ? nullptr : previous.data(), i, step));
        }
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = row.data() + std::size_t(x) * step;
            pixels.Row(static_cast<int>(y))[x] = PackColor({p[0], p[1], p[2]});
        }
        previous = row;
    }
    return pixels;
}
