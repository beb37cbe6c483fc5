// Draws the board's tile picture and the program's icon:
//
//     draw_assets [--ico <icon.ico>] [--maskable <icon.png> <size>] <tiles.bmp> <icon-folder>
//                 <size>...
//
// The tile picture holds three board cells side by side (empty, player 1's disc,
// player 2's disc) and is cut into tiles every 96 pixels. The icon is one cell holding
// player 1's disc on a square of the board with rounded corners. It is drawn into the icon
// folder the way icon themes lay it out: <N>x<N>/apps/quatrolle.png for every size given,
// in pixels, and scalable/apps/quatrolle.svg. The output is the same byte for byte on every
// run. With --ico, the sizes up to 256 pixels are also gathered into one Windows icon file.
// With --maskable, the icon is also drawn at one size as a home screen crops it to a shape of
// its own: the board's square to its very edges, and the cell within the safe zone.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <zlib.h>

#include "assets/CellDesign.h"
#include "assets/TilePicture.h"

using namespace assets;

namespace {

// The icon is designed on a grid of 32 units. The tile's proportions would leave the
// ring and groove too thin to see at small sizes, so the icon widens them.
constexpr double IconGrid = 32.0;
constexpr CellShape IconShape{
    .FaceRadius = 11.5,
    .RimOuterRadius = 16.0,
    .RimThickness = 3.0,
    .GrooveShadowOuterRadius = 10.0,
    .GrooveHighlightOuterRadius = 9.5,
    .GrooveThickness = 2.0,
};
// The board square's corners are rounded so that the icon sits among its neighbours in a
// dock; beyond them it is transparent.
constexpr double IconCornerRadius = 5.0;

// A home screen may crop a maskable icon to any shape that keeps the safe zone whole: the
// circle in its middle whose radius is two fifths of its side. The cell's rim touches it.
constexpr double MaskableSafeRadius = 0.4;

// Larger icons than this are no use to any desktop, and a mistyped size would take long.
constexpr int LargestIconSize = 4096;
// Below this width in pixels a crescent would vanish into its neighbours.
constexpr double ThinnestCrescent = 1.0;
// The icon is smoothed as the tile picture is at its own scale.
constexpr int SamplesPerAxis = 8;

// The icon's shapes in pixels at a number of pixels to a unit of the grid, with every
// crescent at least a pixel wide.
CellShape IconShapeFor(double scale) {
    auto Thickness = [scale](double units) { return std::max(units * scale, ThinnestCrescent); };
    return {
        .FaceRadius = IconShape.FaceRadius * scale,
        .RimOuterRadius = IconShape.RimOuterRadius * scale,
        .RimThickness = Thickness(IconShape.RimThickness),
        .GrooveShadowOuterRadius = IconShape.GrooveShadowOuterRadius * scale,
        .GrooveHighlightOuterRadius = IconShape.GrooveHighlightOuterRadius * scale,
        .GrooveThickness = Thickness(IconShape.GrooveThickness),
    };
}

// Whether the point, measured from the square's centre, lies on the square, whose corners
// are rounded unless the radius is 0.
bool OnRoundedSquare(Vec offset, double halfSide, double cornerRadius) {
    const Vec corner{std::max(std::abs(offset.X) - (halfSide - cornerRadius), 0.0),
                     std::max(std::abs(offset.Y) - (halfSide - cornerRadius), 0.0)};
    return std::abs(offset.X) < halfSide && std::abs(offset.Y) < halfSide &&
           (cornerRadius <= 0 || Length(corner) < cornerRadius);
}

// How the icon is laid out on its square at one size.
struct IconLayout {
    double Scale = 1;         // pixels to a unit of the grid, for the cell
    double CornerRadius = 0;  // pixels
};

// The icon as desktops show it: the grid fills the square, whose corners are rounded.
IconLayout DesktopLayout(int size) {
    const double scale = size / IconGrid;
    return {scale, IconCornerRadius * scale};
}

// The icon as a home screen crops it: the square to its corners, the rim on the safe zone.
IconLayout MaskableLayout(int size) {
    return {MaskableSafeRadius * size / IconShape.RimOuterRadius, 0};
}

struct Rgba {
    Rgb Colour;
    std::uint8_t Alpha = 0;
};

struct IconImage {
    int Size = 0;
    std::vector<Rgba> Pixels;

    explicit IconImage(int size) : Size(size), Pixels(static_cast<std::size_t>(size * size)) {}
    Rgba& At(int x, int y) { return Pixels[static_cast<std::size_t>(y * Size + x)]; }
    const Rgba& At(int x, int y) const { return Pixels[static_cast<std::size_t>(y * Size + x)]; }
};

// Each size is drawn on its own pixel grid, with the same smoothing as the tile picture: the
// colour is the mean over the samples that fall on the icon, and the share of those samples
// is the opacity.
IconImage DrawIcon(int size, const IconLayout& layout) {
    const CellShape shape = IconShapeFor(layout.Scale);
    const double halfSide = size / 2.0;
    IconImage icon(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int covered = 0;
            int red = 0;
            int green = 0;
            int blue = 0;
            for (int sy = 0; sy < SamplesPerAxis; ++sy) {
                for (int sx = 0; sx < SamplesPerAxis; ++sx) {
                    const Vec offset{x + (sx + 0.5) / SamplesPerAxis - halfSide,
                                     y + (sy + 0.5) / SamplesPerAxis - halfSide};
                    if (!OnRoundedSquare(offset, halfSide, layout.CornerRadius)) {
                        continue;
                    }
                    const Rgb sample =
                        CellColourAt(offset, shape, CellKind::Red).value_or(BoardBlue);
                    ++covered;
                    red += sample.Red;
                    green += sample.Green;
                    blue += sample.Blue;
                }
            }
            if (covered == 0) {
                continue;
            }
            constexpr int count = SamplesPerAxis * SamplesPerAxis;
            auto Mean = [covered](int sum) {
                return static_cast<std::uint8_t>((sum + covered / 2) / covered);
            };
            icon.At(x, y) = {{Mean(red), Mean(green), Mean(blue)},
                             static_cast<std::uint8_t>((covered * 255 + count / 2) / count)};
        }
    }
    return icon;
}

void AppendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
    }
}

void AppendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFFu));
    }
}

void AppendPngChunk(std::string& out, const char (&type)[5], const std::string& data) {
    AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeStart = out.size();
    out.append(type, 4);
    out += data;
    const auto* checked = reinterpret_cast<const Bytef*>(out.data() + typeStart);
    AppendBigEndian(out, static_cast<std::uint32_t>(
                             crc32(0, checked, static_cast<uInt>(out.size() - typeStart))));
}

// An 8-bit RGBA PNG, every row unfiltered, compressed with zlib at its best.
std::string EncodePng(const IconImage& image) {
    constexpr char signature[] = "\x89PNG\r\n\x1a\n";
    constexpr std::uint8_t bitDepth = 8;
    constexpr std::uint8_t colourTypeRgba = 6;
    constexpr std::uint8_t noFilter = 0;

    std::string header;
    AppendBigEndian(header, static_cast<std::uint32_t>(image.Size));
    AppendBigEndian(header, static_cast<std::uint32_t>(image.Size));
    // Bit depth, colour type, then the standard compression, filter method and no interlace.
    header += {static_cast<char>(bitDepth), static_cast<char>(colourTypeRgba), 0, 0, 0};

    std::string rows;
    for (int y = 0; y < image.Size; ++y) {
        rows.push_back(static_cast<char>(noFilter));
        for (int x = 0; x < image.Size; ++x) {
            const Rgba& pixel = image.At(x, y);
            rows += {static_cast<char>(pixel.Colour.Red), static_cast<char>(pixel.Colour.Green),
                     static_cast<char>(pixel.Colour.Blue), static_cast<char>(pixel.Alpha)};
        }
    }
    uLongf compressedSize = compressBound(static_cast<uLong>(rows.size()));
    std::string compressed(compressedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &compressedSize,
                  reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        std::fputs("draw_assets: zlib could not compress the icon\n", stderr);
        std::exit(EXIT_FAILURE);
    }
    compressed.resize(compressedSize);

    std::string out(signature, sizeof signature - 1);
    AppendPngChunk(out, "IHDR", header);
    AppendPngChunk(out, "IDAT", compressed);
    AppendPngChunk(out, "IEND", {});
    return out;
}

// A Windows icon file whose every picture is a PNG file, as Windows Vista and later read them.
std::string EncodeIco(const std::vector<int>& sizes) {
    constexpr std::uint32_t headerSize = 6;
    constexpr std::uint32_t entrySize = 16;
    constexpr std::uint32_t iconType = 1;
    constexpr std::uint32_t bitsPerPixel = 32;
    std::vector<std::string> pictures;
    for (const int size : sizes) {
        pictures.push_back(EncodePng(DrawIcon(size, DesktopLayout(size))));
    }
    std::string out;
    AppendLittleEndian(out, 0, 2);  // reserved
    AppendLittleEndian(out, iconType, 2);
    AppendLittleEndian(out, static_cast<std::uint32_t>(sizes.size()), 2);
    auto offset = static_cast<std::uint32_t>(headerSize + entrySize * sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // A width or height of 256 is written as 0, the byte having no room for it.
        const auto side = static_cast<std::uint32_t>(sizes[i] % 256);
        AppendLittleEndian(out, side, 1);
        AppendLittleEndian(out, side, 1);
        AppendLittleEndian(out, 0, 1);  // no palette
        AppendLittleEndian(out, 0, 1);  // reserved
        AppendLittleEndian(out, 1, 2);  // planes
        AppendLittleEndian(out, bitsPerPixel, 2);
        AppendLittleEndian(out, static_cast<std::uint32_t>(pictures[i].size()), 4);
        AppendLittleEndian(out, offset, 4);
        offset += static_cast<std::uint32_t>(pictures[i].size());
    }
    for (const std::string& picture : pictures) {
        out += picture;
    }
    return out;
}

std::string HexColour(const Rgb& colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.Red, colour.Green, colour.Blue);
    return text;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// A crescent as the scalable drawing spells it: the outer circle, masked by the same circle
// moved by the thickness away from the facing direction, and cut to the half-plane the
// crescent belongs to when `halfPlane` names one.
std::string SvgCrescent(const std::string& id, double outerRadius, double thickness, Vec facing,
                        const Rgb& colour, const std::string& halfPlane = {}) {
    const Vec centre{IconGrid / 2.0, IconGrid / 2.0};
    const Vec moved = centre - thickness * facing;
    std::string out = "  <mask id=\"" + id + "\"><circle cx=\"" + Number(centre.X) + "\" cy=\"" +
                      Number(centre.Y) + "\" r=\"" + Number(outerRadius) +
                      "\" fill=\"#fff\"/><circle cx=\"" + Number(moved.X) + "\" cy=\"" +
                      Number(moved.Y) + "\" r=\"" + Number(outerRadius) +
                      "\" fill=\"#000\"/></mask>\n";
    out += "  <circle cx=\"" + Number(centre.X) + "\" cy=\"" + Number(centre.Y) + "\" r=\"" +
           Number(outerRadius) + "\" fill=\"" + HexColour(colour) + "\" mask=\"url(#" + id + ")\"";
    if (!halfPlane.empty()) {
        out += " clip-path=\"url(#" + halfPlane + ")\"";
    }
    return out + "/>\n";
}

// The half of the icon's square on the lit or the shaded side of the line through the
// centre that is square to the light, as a clip path.
std::string SvgHalfPlane(const std::string& id, bool lit) {
    const Vec centre{IconGrid / 2.0, IconGrid / 2.0};
    const Vec side = lit ? TowardLight : -TowardLight;
    const Vec along{-side.Y, side.X};
    const double reach = IconGrid;
    const Vec corners[] = {centre + reach * along, centre + reach * along + reach * side,
                           centre - reach * along + reach * side, centre - reach * along};
    std::string points;
    for (const Vec& corner : corners) {
        points += (points.empty() ? "" : " ") + Number(corner.X) + "," + Number(corner.Y);
    }
    return "  <clipPath id=\"" + id + "\"><polygon points=\"" + points + "\"/></clipPath>\n";
}

// The icon's shapes on the 32-unit grid, drawn back to front.
std::string EncodeSvg() {
    const CellShape& shape = IconShape;
    const std::string middle = Number(IconGrid / 2.0);
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
        Number(IconGrid) + "\" height=\"" + Number(IconGrid) + "\" viewBox=\"0 0 " +
        Number(IconGrid) + " " + Number(IconGrid) + "\">\n";
    out += SvgHalfPlane("lit", true) + SvgHalfPlane("shaded", false);
    out += "  <rect width=\"" + Number(IconGrid) + "\" height=\"" + Number(IconGrid) + "\" rx=\"" +
           Number(IconCornerRadius) + "\" fill=\"" + HexColour(BoardBlue) + "\"/>\n";
    out += SvgCrescent("rim-lit", shape.RimOuterRadius, shape.RimThickness, TowardLight, RimLight,
                       "lit");
    out += SvgCrescent("rim-dark", shape.RimOuterRadius, shape.RimThickness, -TowardLight, RimDark,
                       "shaded");
    out += "  <circle cx=\"" + middle + "\" cy=\"" + middle + "\" r=\"" + Number(shape.FaceRadius) +
           "\" fill=\"" + HexColour(RedDisc.Face) + "\"/>\n";
    // Where the groove's crescents overlap, the shadow wins, so it is drawn last.
    out += SvgCrescent("groove-highlight", shape.GrooveHighlightOuterRadius, shape.GrooveThickness,
                       -TowardLight, RedDisc.GrooveHighlight);
    out += SvgCrescent("groove-shadow", shape.GrooveShadowOuterRadius, shape.GrooveThickness,
                       TowardLight, RedDisc.GrooveShadow);
    return out + "</svg>\n";
}

template <typename Bytes>
bool WriteFile(const char* path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "draw_assets: cannot write %s\n", path);
        return false;
    }
    return true;
}

// Writes every size of the icon, and its scalable drawing, where icon themes keep them.
bool WriteIcons(const std::filesystem::path& folder, const std::vector<int>& sizes) {
    auto Write = [&folder](const std::string& sizeFolder, const std::string& file,
                           const std::string& bytes) {
        const std::filesystem::path apps = folder / sizeFolder / "apps";
        std::error_code error;
        std::filesystem::create_directories(apps, error);
        return WriteFile((apps / file).c_str(), bytes);
    };
    for (const int size : sizes) {
        const std::string sizeFolder = std::to_string(size) + "x" + std::to_string(size);
        if (!Write(sizeFolder, "quatrolle.png", EncodePng(DrawIcon(size, DesktopLayout(size))))) {
            return false;
        }
    }
    return Write("scalable", "quatrolle.svg", EncodeSvg());
}

}  // namespace

// The largest picture an icon file can hold.
constexpr int LargestIcoSize = 256;

namespace {

// An icon size given on the command line, or nothing when it is none.
std::optional<int> IconSize(const char* text) {
    const int size = std::atoi(text);
    if (size < 1 || size > LargestIconSize) {
        std::fprintf(stderr, "draw_assets: %s is no icon size\n", text);
        return std::nullopt;
    }
    return size;
}

}  // namespace

int main(int argc, char** argv) {
    const char* icoPath = nullptr;
    const char* maskablePath = nullptr;
    std::optional<int> maskableSize;
    for (;;) {
        if (argc > 2 && std::string(argv[1]) == "--ico") {
            icoPath = argv[2];
            argc -= 2;
            argv += 2;
        } else if (argc > 3 && std::string(argv[1]) == "--maskable") {
            maskablePath = argv[2];
            if (!(maskableSize = IconSize(argv[3]))) {
                return EXIT_FAILURE;
            }
            argc -= 3;
            argv += 3;
        } else {
            break;
        }
    }
    std::vector<int> sizes;
    for (int i = 3; i < argc; ++i) {
        const std::optional<int> size = IconSize(argv[i]);
        if (!size) {
            return EXIT_FAILURE;
        }
        sizes.push_back(*size);
    }
    if (sizes.empty()) {
        std::fputs(
            "usage: draw_assets [--ico <icon.ico>] [--maskable <icon.png> <size>] <tiles.bmp> "
            "<icon-folder> <size>...\n",
            stderr);
        return EXIT_FAILURE;
    }
    bool written = WriteFile(argv[1], TilePictureBmp(1)) && WriteIcons(argv[2], sizes);
    if (written && maskablePath) {
        written = WriteFile(maskablePath,
                            EncodePng(DrawIcon(*maskableSize, MaskableLayout(*maskableSize))));
    }
    if (written && icoPath) {
        std::vector<int> icoSizes;
        std::copy_if(sizes.begin(), sizes.end(), std::back_inserter(icoSizes),
                     [](int size) { return size <= LargestIcoSize; });
        written = WriteFile(icoPath, EncodeIco(icoSizes));
    }
    return written ? EXIT_SUCCESS : EXIT_FAILURE;
}
