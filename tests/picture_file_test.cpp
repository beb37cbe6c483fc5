// Reading pictures from the bytes of BMP files, from files on disk, and from the pictures
// built into the program.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ImageTesting.h"

namespace {

// All six colours differ, so a swapped row or column shows up in a comparison. The unequal
// channels of kBlue and kGrey also reveal a reader that mixes up red, green and blue.
constexpr TColor kRed{255, 0, 0};
constexpr TColor kGreen{0, 200, 0};
constexpr TColor kBlue{0, 41, 224};
constexpr TColor kGrey{90, 91, 92};
constexpr TColor kWhite{255, 255, 255};
constexpr TColor kAmber{255, 174, 0};

// The picture every valid file below holds: three pixels across and two down.
const TColor kTopRow[] = {kRed, kGreen, kBlue};
const TColor kBottomRow[] = {kGrey, kWhite, kAmber};

// Header fields a case may change from those of a valid file.
struct Header {
    std::int32_t width = 3;
    std::int32_t height = 2;  // negative when the top row comes first
    std::uint16_t bitsPerPixel = 24;
    std::uint32_t compression = 0;
    std::uint32_t infoSize = 40;
    std::uint32_t gap = 0;  // bytes between the headers and the pixels
};

// Writes the low bytes of the value, least significant first: 40 with size 4 becomes 28 00 00 00
// in hex.
void Append(std::vector<std::uint8_t>& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// A BMP file laid out as the format describes, rows padded to four bytes.
std::vector<std::uint8_t> BmpFile(const Header& h) {
    // The pixels start at 54 by default, and at 14 + 124 + 6 = 144 with the longer header and the
    // gap, so a reader must follow this field.
    const std::uint32_t offset = 14 + h.infoSize + h.gap;
    std::vector<std::uint8_t> out = {'B', 'M'};
    Append(out, 0, 4);  // the file's size, which readers need not trust
    Append(out, 0, 4);
    Append(out, offset, 4);
    Append(out, h.infoSize, 4);
    Append(out, static_cast<std::uint32_t>(h.width), 4);
    // The cast keeps the two's complement bits, so a height of -2 is stored as FE FF FF FF.
    Append(out, static_cast<std::uint32_t>(h.height), 4);
    Append(out, 1, 2);
    Append(out, h.bitsPerPixel, 2);
    Append(out, h.compression, 4);
    // Zeroes the rest of the info header and the gap. With an infoSize of 12 it shortens instead:
    // 34 bytes are written by now, and the offset is 26.
    out.resize(offset, 0);
    for (const auto* row :
         h.height < 0 ? std::vector{kTopRow, kBottomRow} : std::vector{kBottomRow, kTopRow}) {
        const std::size_t start = out.size();
        // Three pixels are written per row whatever the header claims, so a case with a wrong
        // width or height still has the usual pixel data behind it.
        for (int x = 0; x < 3; ++x) {
            out.insert(out.end(), {row[x].Blue, row[x].Green, row[x].Red});
            if (h.bitsPerPixel == 32) {
                out.push_back(0xAB);  // unused
            }
        }
        // Rounds the row up to a multiple of four: 9 bytes at 24 bits become 12, while 12 at 32
        // bits stay 12. The filler is not zero, so padding taken for pixels gives a wrong colour.
        out.resize(start + (out.size() - start + 3) / 4 * 4, 0xCD);
    }
    // The size field counts every byte.
    const auto size = static_cast<std::uint32_t>(out.size());
    // Fills in bytes 2 to 5, left zero above because the length was not known yet.
    for (int i = 0; i < 4; ++i) {
        out[2 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    return out;
}

// A failed ASSERT returns from this function only, before any pixel is read at a wrong size; the
// calling test carries on.
void ExpectThePicture(const TBitmap& bitmap) {
    ASSERT_EQ(bitmap.Width(), 3);
    ASSERT_EQ(bitmap.Height(), 2);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(PixelOf(bitmap, x, 0), kTopRow[x]) << "top row, " << x;
        EXPECT_EQ(PixelOf(bitmap, x, 1), kBottomRow[x]) << "bottom row, " << x;
    }
}

struct ValidCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    Header header;
};

// GoogleTest finds this by argument type and prints the name instead of the raw bytes of the case.
void PrintTo(const ValidCase& c, std::ostream* out) {
    *out << c.name;
}

const ValidCase kValid[] = {
    {"bottom_up", {}},
    {"top_down", {.height = -2}},
    {"thirty_two_bits", {.bitsPerPixel = 32}},
    {"later_info_header_and_a_gap", {.infoSize = 124, .gap = 6}},
};

class ValidBmpTest : public testing::TestWithParam<ValidCase> {};

TEST_P(ValidBmpTest, GivesThePictureTopRowFirst) {
    TBitmap bitmap;
    const auto drawn = bitmap.Drawn().lock();
    // Taken before the load, so that Since(before) covers the change the load makes.
    const auto before = drawn->Generation();
    ASSERT_TRUE(bitmap.LoadFromBmp(BmpFile(GetParam().header)));
    ExpectThePicture(bitmap);
    EXPECT_FALSE(drawn->Since(before)) << "the whole bitmap has changed";
}

INSTANTIATE_TEST_SUITE_P(Files, ValidBmpTest, testing::ValuesIn(kValid),
                         [](const auto& info) { return std::string(info.param.name); });

struct InvalidCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

void PrintTo(const InvalidCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// Overwrites four bytes in place, low byte first. The caller must keep at + 4 within the file, as
// nothing checks it. In BmpFile's layout the pixel offset is at 10, the info size at 14, the width
// at 18 and the height at 22.
std::vector<std::uint8_t> WithField(std::vector<std::uint8_t> bytes, std::size_t at,
                                    std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return bytes;
}

// Each entry departs from the valid 78-byte file: 54 bytes of headers and two rows of 12. The cut
// last row leaves 77 bytes, so only a padding byte is missing and the file must still be refused.
// The extreme values probe the arithmetic: three bytes for each of 0x7FFFFFFF pixels overflow 32
// bits, and 0x80000000 as a signed height has no positive counterpart.
const InvalidCase kInvalid[] = {
    {"empty", {}},
    {"not_a_bmp", WithField(BmpFile({}), 0, 0x4E50'8950)},
    {"headers_cut_short", Truncated(BmpFile({}), 40)},
    {"last_row_cut_short", Truncated(BmpFile({}), 14 + 40 + 12 + 11)},
    {"eight_bits", BmpFile({.bitsPerPixel = 8})},
    {"sixteen_bits", BmpFile({.bitsPerPixel = 16})},
    {"run_length_compressed", BmpFile({.compression = 1})},
    {"bit_fields", BmpFile({.bitsPerPixel = 32, .compression = 3})},
    {"os2_info_header", BmpFile({.infoSize = 12})},
    {"info_header_beyond_the_file", WithField(BmpFile({}), 14, 0xFFFF'FFF0)},
    {"pixels_beyond_the_file", WithField(BmpFile({}), 10, 0xFFFF'FFF0)},
    {"zero_width", BmpFile({.width = 0})},
    {"negative_width", BmpFile({.width = -3})},
    {"zero_height", BmpFile({.height = 0})},
    {"huge_width", WithField(BmpFile({}), 18, 0x7FFF'FFFF)},
    {"huge_height", WithField(BmpFile({}), 22, 0x7FFF'FFFF)},
    {"most_negative_height", WithField(BmpFile({}), 22, 0x8000'0000)},
};

class InvalidBmpTest : public testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidBmpTest, IsRefusedAndLeavesTheBitmapAsItWas) {
    // Neither side matches the 3 by 2 picture, so a load that resized the bitmap before failing
    // would be noticed.
    auto bitmap = FilledBitmap(4, 5, kGreen);
    const auto before = Snapshot(*bitmap);
    EXPECT_FALSE(bitmap->LoadFromBmp(GetParam().bytes));
    EXPECT_EQ(bitmap->Width(), 4);
    EXPECT_EQ(Snapshot(*bitmap), before);
}

INSTANTIATE_TEST_SUITE_P(Files, InvalidBmpTest, testing::ValuesIn(kInvalid),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadFromFile, ReadsAFileOnDiskAndRefusesOneThatIsMissing) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "quatrolle_picture_file_test.bmp";
    const auto bytes = BmpFile({});
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    TBitmap bitmap;
    EXPECT_TRUE(bitmap.LoadFromFile(path.string().c_str()));
    ExpectThePicture(bitmap);
    // Deleting the file makes the same path that just loaded the missing one.
    std::filesystem::remove(path);
    EXPECT_FALSE(bitmap.LoadFromFile(path.string().c_str()));
}

TEST(LoadFromFile, FindsBuiltInPicturesByTheirNameAndNoFileUnderSuchAName) {
    RegisterBuiltInPicture(":/test/three_by_two.bmp", BmpFile({.height = -2}));

    TBitmap bitmap;
    EXPECT_TRUE(bitmap.LoadFromFile(":/test/three_by_two.bmp"));
    ExpectThePicture(bitmap);
    EXPECT_FALSE(bitmap.LoadFromFile(":/test/missing.bmp"));
    EXPECT_TRUE(BuiltInPicture(":/test/missing.bmp").empty());
}

}  // namespace
