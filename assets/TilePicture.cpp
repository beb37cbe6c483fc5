#include "assets/TilePicture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "assets/CellDesign.h"

namespace assets {

namespace {

constexpr CellShape TileShape{
    .FaceRadius = 41.0,
    .RimOuterRadius = 49.5,
    .RimThickness = 4.5,
    .GrooveShadowOuterRadius = 39.0,
    .GrooveHighlightOuterRadius = 37.0,
    .GrooveThickness = 4.0,
};

// Cells repeat every 290 / 3 pixels while tiles are cut every 96, so each tile shows a sliver
// of its left neighbour's rim and the last two columns belong to no tile. Positions are
// measured in pixels of the picture at scale 1, with pixel (x, y) covering the square from
// (x, y) to (x + 1, y + 1), so the first cell's centre is the corner shared by pixels 48 and
// 49 in both directions.
constexpr double CellPitch = TilePictureWidth / 3.0;
constexpr double FirstCellCentreX = 49.0;
constexpr double CellCentreY = 49.0;

// Each pixel is the mean of a grid of samples over it, which smooths every edge over about a
// pixel while leaving flat areas at exactly their colour. At scale 1 the grid is 8 samples a
// side; a finer picture keeps at least as many samples to a unit of the design, which still
// gives more shades across an edge one pixel wide than the eye tells apart.
constexpr int SamplesPerUnit = 8;
// Pixels are tested for flatness a square block at a time, and one by one where a block is not.
constexpr int FlatBlock = 8;

// Columns of the picture at a scale, from `Left` on, drawn into an image of their own.
struct Part {
    Picture& Into;
    int Scale = 1;
    int Left = 0;

    Rgb& At(int x, int y) { return Into.At(x - Left, y); }
};

Vec CellCentre(int cell) {
    return {FirstCellCentreX + cell * CellPitch, CellCentreY};
}

int NearestCell(Vec point) {
    return static_cast<int>(std::lround((point.X - FirstCellCentreX) / CellPitch));
}

// The picture repeats every three cells, so the cells whose rims reach in from beyond its
// left and right edges are copies of its last and first.
CellKind KindOfCell(int cell) {
    return static_cast<CellKind>((cell % CellKindCount + CellKindCount) % CellKindCount);
}

// Neighbouring rims overlap by a little more than two pixels; the nearer cell's rim wins.
Rgb PictureColourAt(Vec point) {
    const int nearest = NearestCell(point);
    const int other = point.X >= CellCentre(nearest).X ? nearest + 1 : nearest - 1;
    for (const int cell : {nearest, other}) {
        if (const auto colour =
                CellColourAt(point - CellCentre(cell), TileShape, KindOfCell(cell))) {
            return *colour;
        }
    }
    return BoardBlue;
}

// How far the point lies, at least, from every edge of the picture: the edges of the cells
// PictureColourAt may ask about near it, and the lines where the cells it asks change. The
// neighbour asked second changes at a cell's centre, which matters only outside that cell's
// face, where the cell may have no colour; which of two neighbours is asked first changes
// half-way between them, which matters only where both rims reach.
double DistanceToPictureEdges(Vec point) {
    const int nearest = NearestCell(point);
    double distance = TilePictureWidth;
    for (int cell = nearest - 1; cell <= nearest + 1; ++cell) {
        const Vec centre = CellCentre(cell);
        const double fromCentre = Length(point - centre);
        const double fromNext = Length(point - CellCentre(cell + 1));
        const double secondAsked =
            std::max(std::abs(point.X - centre.X), TileShape.FaceRadius - fromCentre);
        const double firstAsked =
            std::max({std::abs(point.X - (centre.X + CellPitch / 2)),
                      fromCentre - TileShape.RimOuterRadius, fromNext - TileShape.RimOuterRadius});
        distance = std::min(
            {distance, secondAsked, firstAsked, DistanceToEdges(point - centre, TileShape)});
    }
    return distance;
}

// The mean of the samples over pixel (x, y) of the picture at the scale.
Rgb SmoothPixel(int x, int y, int scale) {
    const int samples = (SamplesPerUnit + scale - 1) / scale;
    const int count = samples * samples;
    int red = 0;
    int green = 0;
    int blue = 0;
    for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
            const Rgb sample = PictureColourAt(
                {(x + (sx + 0.5) / samples) / scale, (y + (sy + 0.5) / samples) / scale});
            red += sample.Red;
            green += sample.Green;
            blue += sample.Blue;
        }
    }
    auto Mean = [count](int sum) { return static_cast<std::uint8_t>((sum + count / 2) / count); };
    return {Mean(red), Mean(green), Mean(blue)};
}

// Fills the pixels from (left, top) to (right, bottom) of the picture at the part's scale.
// Where no edge comes within half a diagonal of the area's centre, every sample in it has
// the colour of that centre, which gives the same pixels as sampling each of them at a
// fraction of the cost.
void DrawArea(Part& part, int left, int top, int right, int bottom) {
    const int scale = part.Scale;
    const Vec centre{(left + right) / 2.0 / scale, (top + bottom) / 2.0 / scale};
    const Vec diagonal{double(right - left), double(bottom - top)};
    const double halfDiagonal = Length(diagonal) / 2.0 / scale;
    if (DistanceToPictureEdges(centre) > halfDiagonal) {
        const Rgb colour = PictureColourAt(centre);
        for (int y = top; y < bottom; ++y) {
            std::fill_n(&part.At(left, y), right - left, colour);
        }
        return;
    }
    if (right - left > 1 || bottom - top > 1) {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                DrawArea(part, x, y, x + 1, y + 1);
            }
        }
        return;
    }
    part.At(left, top) = SmoothPixel(left, top, scale);
}

// The columns from `left` on, `width` of them, of the picture drawn at the scale.
Picture DrawTilePicture(int scale, int left, int width) {
    Picture image{width, TilePictureHeight * scale,
                  std::vector<Rgb>(static_cast<std::size_t>(width) *
                                   static_cast<std::size_t>(TilePictureHeight * scale))};
    Part part{image, scale, left};
    for (int top = 0; top < image.Height; top += FlatBlock) {
        for (int x = left; x < left + width; x += FlatBlock) {
            DrawArea(part, x, top, std::min(x + FlatBlock, left + width),
                     std::min(top + FlatBlock, image.Height));
        }
    }
    return image;
}

void AppendLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFFu));
    }
}

// A 24-bit uncompressed BMP: rows bottom-up, blue first, each padded to four bytes.
std::vector<std::uint8_t> EncodeBmp(const Picture& image) {
    constexpr std::uint32_t fileHeaderSize = 14;
    constexpr std::uint32_t infoHeaderSize = 40;
    constexpr std::uint32_t bitsPerPixel = 24;
    constexpr std::uint32_t pixelsPerMetre = 2835;  // 72 dots per inch
    const auto rowSize = static_cast<std::uint32_t>((image.Width * 3 + 3) / 4 * 4);
    const auto dataSize = rowSize * static_cast<std::uint32_t>(image.Height);
    const std::uint32_t dataOffset = fileHeaderSize + infoHeaderSize;

    std::vector<std::uint8_t> out{'B', 'M'};
    out.reserve(dataOffset + dataSize);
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
            out.insert(out.end(), {pixel.Blue, pixel.Green, pixel.Red});
        }
        out.resize(rowStart + rowSize, 0);
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> TilePictureBmp(int scale) {
    return EncodeBmp(TilePictureColumns(scale, 0, TilePictureWidth * std::max(scale, 1)));
}

Picture TilePictureColumns(int scale, int left, int width) {
    scale = std::max(scale, 1);
    left = std::clamp(left, 0, TilePictureWidth * scale);
    width = std::clamp(width, 0, TilePictureWidth * scale - left);
    return DrawTilePicture(scale, left, width);
}

}  // namespace assets
