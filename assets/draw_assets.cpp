// Draws the board's tile picture and the program's icon:
//
//     draw_assets <tiles.bmp> <icon.xpm>
//
// The tile picture holds three board cells side by side (empty, player 1's disc,
// player 2's disc) and is cut into tiles every 96 pixels. The icon is one cell holding
// player 1's disc, in a 16-colour palette. The output is the same byte for byte on every run.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Rgb {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr Rgb BoardBlue{0, 41, 224};
constexpr Rgb HoleGrey{200, 208, 212};
constexpr Rgb RimLight{97, 123, 236};
constexpr Rgb RimDark{0, 28, 153};

struct DiscColours {
    Rgb Face;
    Rgb GrooveShadow;
    Rgb GrooveHighlight;
};

constexpr DiscColours RedDisc{{255, 0, 0}, {167, 0, 0}, {255, 182, 182}};
constexpr DiscColours AmberDisc{{255, 174, 0}, {167, 114, 0}, {255, 232, 182}};

// In the order of the tiles in the picture.
enum class CellKind { Empty, Red, Amber };
constexpr int CellKindCount = 3;

// Radii in pixels from a cell's centre. Each crescent is thickest, by its thickness,
// where it faces its direction, and there spans from its outer radius minus the
// thickness to its outer radius.
struct CellShape {
    double FaceRadius;
    double RimOuterRadius;
    double RimThickness;
    double GrooveShadowOuterRadius;
    double GrooveHighlightOuterRadius;
    double GrooveThickness;
};

constexpr CellShape TileShape{
    .FaceRadius = 41.0,
    .RimOuterRadius = 49.5,
    .RimThickness = 4.5,
    .GrooveShadowOuterRadius = 39.0,
    .GrooveHighlightOuterRadius = 37.0,
    .GrooveThickness = 4.0,
};

// At 32 pixels the tile's proportions leave the ring and groove too thin to see, so the
// icon widens them.
constexpr CellShape IconShape{
    .FaceRadius = 11.5,
    .RimOuterRadius = 16.0,
    .RimThickness = 3.0,
    .GrooveShadowOuterRadius = 10.0,
    .GrooveHighlightOuterRadius = 9.5,
    .GrooveThickness = 2.0,
};

struct Vec {
    double X = 0.0;
    double Y = 0.0;
};

constexpr Vec operator+(Vec a, Vec b) {
    return {a.X + b.X, a.Y + b.Y};
}
constexpr Vec operator-(Vec a, Vec b) {
    return {a.X - b.X, a.Y - b.Y};
}
constexpr Vec operator-(Vec a) {
    return {-a.X, -a.Y};
}
constexpr Vec operator*(double s, Vec a) {
    return {s * a.X, s * a.Y};
}
constexpr double Dot(Vec a, Vec b) {
    return a.X * b.X + a.Y * b.Y;
}
double Length(Vec a) {
    return std::sqrt(Dot(a, a));
}

// Light falls from the upper left, 30 degrees off the vertical. Y grows downward.
constexpr Vec TowardLight{-0.5, -std::numbers::sqrt3 / 2.0};

// The tile picture. Cells repeat every 290 / 3 pixels while tiles are cut every 96, so
// each tile shows a sliver of its left neighbour's rim and the last two columns belong
// to no tile. Positions are measured with pixel (x, y) covering the square from (x, y)
// to (x + 1, y + 1), so the first cell's centre is the corner shared by pixels 48 and 49
// in both directions.
constexpr int PictureWidth = 290;
constexpr int PictureHeight = 98;
constexpr double CellPitch = PictureWidth / 3.0;
constexpr double FirstCellCentreX = 49.0;
constexpr double CellCentreY = 49.0;
constexpr int SamplesPerAxis = 8;

constexpr int IconSize = 32;

struct Image {
    int Width = 0;
    int Height = 0;
    std::vector<Rgb> Pixels;

    Image(int width, int height)
        : Width(width), Height(height), Pixels(static_cast<std::size_t>(width * height)) {}
    Rgb& At(int x, int y) { return Pixels[static_cast<std::size_t>(y * Width + x)]; }
    const Rgb& At(int x, int y) const { return Pixels[static_cast<std::size_t>(y * Width + x)]; }
};

// Inside the circle of the given radius about the centre, and outside the same circle
// moved by the thickness away from the facing direction.
bool InCrescent(Vec offset, double outerRadius, double thickness, Vec facing) {
    return Length(offset) < outerRadius && Length(offset + thickness * facing) >= outerRadius;
}

// The rim is lit on the half facing the light and shaded on the other. The two crescents
// overlap in a hair-thin strip where they meet, which the half decides.
std::optional<Rgb> RimColourAt(Vec offset, const CellShape& shape) {
    const bool lit = Dot(offset, TowardLight) >= 0.0;
    const Vec facing = lit ? TowardLight : -TowardLight;
    if (!InCrescent(offset, shape.RimOuterRadius, shape.RimThickness, facing)) {
        return std::nullopt;
    }
    return lit ? RimLight : RimDark;
}

// The groove is sunk, so its shaded side faces the light.
Rgb DiscColourAt(Vec offset, const CellShape& shape, const DiscColours& disc) {
    if (InCrescent(offset, shape.GrooveShadowOuterRadius, shape.GrooveThickness, TowardLight)) {
        return disc.GrooveShadow;
    }
    if (InCrescent(offset, shape.GrooveHighlightOuterRadius, shape.GrooveThickness, -TowardLight)) {
        return disc.GrooveHighlight;
    }
    return disc.Face;
}

// The colour a cell puts at the offset from its centre, or nothing where the board's
// background shows through (the ring, the crescents' thin ends and beyond the rim).
std::optional<Rgb> CellColourAt(Vec offset, const CellShape& shape, CellKind kind) {
    if (Length(offset) >= shape.FaceRadius) {
        return RimColourAt(offset, shape);
    }
    switch (kind) {
        case CellKind::Red:
            return DiscColourAt(offset, shape, RedDisc);
        case CellKind::Amber:
            return DiscColourAt(offset, shape, AmberDisc);
        case CellKind::Empty:
            break;
    }
    return HoleGrey;
}

Vec CellCentre(int cell) {
    return {FirstCellCentreX + cell * CellPitch, CellCentreY};
}

// The picture repeats every three cells, so the cells whose rims reach in from beyond its
// left and right edges are copies of its last and first.
CellKind KindOfCell(int cell) {
    return static_cast<CellKind>((cell % CellKindCount + CellKindCount) % CellKindCount);
}

// Neighbouring rims overlap by a little more than two pixels; the nearer cell's rim wins.
Rgb PictureColourAt(Vec point) {
    const int nearest = static_cast<int>(std::lround((point.X - FirstCellCentreX) / CellPitch));
    const int other = point.X >= CellCentre(nearest).X ? nearest + 1 : nearest - 1;
    for (const int cell : {nearest, other}) {
        if (const auto colour =
                CellColourAt(point - CellCentre(cell), TileShape, KindOfCell(cell))) {
            return *colour;
        }
    }
    return BoardBlue;
}

// Averages a grid of samples over the pixel, which smooths every edge over about a pixel
// while leaving flat areas at exactly their colour.
Rgb SmoothPixel(int x, int y) {
    constexpr int count = SamplesPerAxis * SamplesPerAxis;
    int red = 0;
    int green = 0;
    int blue = 0;
    for (int sy = 0; sy < SamplesPerAxis; ++sy) {
        for (int sx = 0; sx < SamplesPerAxis; ++sx) {
            const Rgb sample =
                PictureColourAt({x + (sx + 0.5) / SamplesPerAxis, y + (sy + 0.5) / SamplesPerAxis});
            red += sample.Red;
            green += sample.Green;
            blue += sample.Blue;
        }
    }
    auto Mean = [](int sum) { return static_cast<std::uint8_t>((sum + count / 2) / count); };
    return {Mean(red), Mean(green), Mean(blue)};
}

Image DrawTiles() {
    Image picture(PictureWidth, PictureHeight);
    for (int y = 0; y < picture.Height; ++y) {
        for (int x = 0; x < picture.Width; ++x) {
            picture.At(x, y) = SmoothPixel(x, y);
        }
    }
    return picture;
}

// One sample at each pixel's centre keeps the icon to the cell's few flat colours.
Image DrawIcon() {
    Image icon(IconSize, IconSize);
    constexpr double middle = IconSize / 2.0;
    for (int y = 0; y < icon.Height; ++y) {
        for (int x = 0; x < icon.Width; ++x) {
            const Vec offset{x + 0.5 - middle, y + 0.5 - middle};
            icon.At(x, y) = CellColourAt(offset, IconShape, CellKind::Red).value_or(BoardBlue);
        }
    }
    return icon;
}

void AppendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
    }
}

// A 24-bit uncompressed BMP: rows bottom-up, blue first, each padded to four bytes.
std::string EncodeBmp(const Image& image) {
    constexpr std::uint32_t fileHeaderSize = 14;
    constexpr std::uint32_t infoHeaderSize = 40;
    constexpr std::uint32_t bitsPerPixel = 24;
    constexpr std::uint32_t pixelsPerMetre = 2835;  // 72 dots per inch
    const auto rowSize = static_cast<std::uint32_t>((image.Width * 3 + 3) / 4 * 4);
    const auto dataSize = rowSize * static_cast<std::uint32_t>(image.Height);
    const std::uint32_t dataOffset = fileHeaderSize + infoHeaderSize;

    std::string out = "BM";
    AppendLittleEndian(out, dataOffset + dataSize, 4);
    AppendLittleEndian(out, 0, 4);  // reserved
    AppendLittleEndian(out, dataOffset, 4);
    AppendLittleEndian(out, infoHeaderSize, 4);
    AppendLittleEndian(out, static_cast<std::uint32_t>(image.Width), 4);
    AppendLittleEndian(out, static_cast<std::uint32_t>(image.Height), 4);
    AppendLittleEndian(out, 1, 2);  // planes
    AppendLittleEndian(out, bitsPerPixel, 2);
    AppendLittleEndian(out, 0, 4);  // BI_RGB, no compression
    AppendLittleEndian(out, dataSize, 4);
    AppendLittleEndian(out, pixelsPerMetre, 4);
    AppendLittleEndian(out, pixelsPerMetre, 4);
    AppendLittleEndian(out, 0, 4);  // colours used
    AppendLittleEndian(out, 0, 4);  // important colours

    for (int y = image.Height - 1; y >= 0; --y) {
        const std::size_t rowStart = out.size();
        for (int x = 0; x < image.Width; ++x) {
            const Rgb& pixel = image.At(x, y);
            out.push_back(static_cast<char>(pixel.Blue));
            out.push_back(static_cast<char>(pixel.Green));
            out.push_back(static_cast<char>(pixel.Red));
        }
        out.resize(rowStart + rowSize, '\0');
    }
    return out;
}

struct PaletteEntry {
    char Key;
    Rgb Colour;
};

// Every colour the icon can contain, each with the character that stands for it.
constexpr PaletteEntry IconPalette[] = {
    {'.', BoardBlue},
    {'L', RimLight},
    {'D', RimDark},
    {'r', RedDisc.Face},
    {'s', RedDisc.GrooveShadow},
    {'h', RedDisc.GrooveHighlight},
};

char PaletteKeyOf(const Rgb& colour) {
    for (const PaletteEntry& entry : IconPalette) {
        if (entry.Colour == colour) {
            return entry.Key;
        }
    }
    std::fputs("draw_assets: the icon uses a colour missing from its palette\n", stderr);
    std::exit(EXIT_FAILURE);
}

std::string HexColour(const Rgb& colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.Red, colour.Green, colour.Blue);
    return text;
}

std::string EncodeXpm(const Image& image, const std::string& name) {
    std::string out = "/* XPM */\nstatic const char *const " + name + "[] = {\n";
    out += "\"" + std::to_string(image.Width) + " " + std::to_string(image.Height) + " " +
           std::to_string(std::size(IconPalette)) + " 1\",\n";
    for (const PaletteEntry& entry : IconPalette) {
        out += "\"";
        out += entry.Key;
        out += " c " + HexColour(entry.Colour) + "\",\n";
    }
    for (int y = 0; y < image.Height; ++y) {
        out += "\"";
        for (int x = 0; x < image.Width; ++x) {
            out += PaletteKeyOf(image.At(x, y));
        }
        out += y + 1 < image.Height ? "\",\n" : "\"\n";
    }
    out += "};\n";
    return out;
}

bool WriteFile(const char* path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "draw_assets: cannot write %s\n", path);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: draw_assets <tiles.bmp> <icon.xpm>\n", stderr);
        return EXIT_FAILURE;
    }
    const bool written = WriteFile(argv[1], EncodeBmp(DrawTiles())) &&
                         WriteFile(argv[2], EncodeXpm(DrawIcon(), "icon_xpm"));
    return written ? EXIT_SUCCESS : EXIT_FAILURE;
}
