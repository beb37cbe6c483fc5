#pragma once

// Pictures of the window compared by red, green and blue, with reference pictures kept in
// tests/pictures/. A comparison that fails leaves the picture it was given and a picture of
// the difference in the build tree, and says where. With QUATROLLE_UPDATE_PICTURES=1 in the
// environment the references are written anew from what the tests see.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "PngFiles.h"

namespace picture_detail {

constexpr std::uint32_t Rgb = 0xFFFFFF;
// The difference picture shows matching pixels dimmed to grey and the others in this colour,
// which the game never shows.
constexpr TColor DifferingPixel{255, 0, 255};
constexpr int Dimming = 3;

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

inline TPixels DifferencePicture(const TPixels& shown, const TPixels& expected) {
    TPixels picture;
    picture.Reset(std::min(shown.Width, expected.Width), std::min(shown.Height, expected.Height),
                  0);
    for (int y = 0; y < picture.Height; ++y) {
        for (int x = 0; x < picture.Width; ++x) {
            const std::uint32_t a = shown.Row(y)[x];
            if ((a & Rgb) != (expected.Row(y)[x] & Rgb)) {
                picture.Row(y)[x] = PackColor(DifferingPixel);
                continue;
            }
            const TColor c = UnpackColor(a);
            const auto grey = static_cast<std::uint8_t>((c.Red + c.Green + c.Blue) / 3 / Dimming);
            picture.Row(y)[x] = PackColor({grey, grey, grey});
        }
    }
    return picture;
}

}  // namespace picture_detail

// The folder of the reference pictures, and the one where failures leave theirs.
inline std::filesystem::path ReferencePictureFolder() {
    return QUATROLLE_TEST_PICTURES;
}
inline std::filesystem::path FailedPictureFolder() {
    return QUATROLLE_TEST_OUTPUT "/pictures";
}

inline bool RewritingReferencePictures() {
    const char* update = std::getenv("QUATROLLE_UPDATE_PICTURES");
    return update && *update && std::string(update) != "0";
}

// A name for a picture from the words given and the window's scale factor, fit for a file.
inline std::string PictureName(const std::string& words, double ratio) {
    std::ostringstream name;
    name << words << "_at_" << ratio;
    std::string safe = name.str();
    std::replace_if(
        safe.begin(), safe.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_'; },
        '_');
    return safe;
}

// Empty when the pictures have one size and the same red, green and blue at every pixel;
// the top byte of the window's pixels is no colour. Otherwise what differs, and where the
// picture shown, the one expected and their difference were written, as `name`.actual.png,
// `name`.expected.png and `name`.difference.png.
inline std::string PictureDifference(const TPixels& shown, const TPixels& expected,
                                     const std::string& name) {
    using namespace picture_detail;
    std::ostringstream what;
    if (shown.Width != expected.Width || shown.Height != expected.Height) {
        what << "the picture is " << shown.Width << " x " << shown.Height << " pixels, not "
             << expected.Width << " x " << expected.Height;
    } else {
        long count = 0;
        TRect within{shown.Width, shown.Height, 0, 0};
        for (int y = 0; y < shown.Height; ++y) {
            for (int x = 0; x < shown.Width; ++x) {
                if ((shown.Row(y)[x] & Rgb) != (expected.Row(y)[x] & Rgb)) {
                    ++count;
                    within = {std::min(within.Left, x), std::min(within.Top, y),
                              std::max(within.Right, x + 1), std::max(within.Bottom, y + 1)};
                }
            }
        }
        if (count == 0) {
            return {};
        }
        what << count << " pixels differ, within x " << within.Left << " to " << within.Right - 1
             << " and y " << within.Top << " to " << within.Bottom - 1;
    }
    const std::filesystem::path folder = FailedPictureFolder();
    if (WriteFile(folder / (name + ".actual.png"), EncodePng(shown)) &&
        WriteFile(folder / (name + ".expected.png"), EncodePng(expected)) &&
        WriteFile(folder / (name + ".difference.png"),
                  EncodePng(DifferencePicture(shown, expected)))) {
        what << "; in " << folder.string() << ", " << name << ".actual.png is the picture shown, "
             << name << ".expected.png the one expected, and " << name
             << ".difference.png shows the differing pixels in magenta";
    } else {
        what << "; the pictures could not be written to " << FailedPictureFolder().string();
    }
    return what.str();
}

// Empty when the picture equals the reference picture `name`.png by red, green and blue;
// otherwise what differs, as PictureDifference says. When the references are rewritten, the
// picture becomes the reference.
inline std::string ReferenceDifference(const TPixels& shown, const std::string& name) {
    const std::filesystem::path path = ReferencePictureFolder() / (name + ".png");
    if (RewritingReferencePictures()) {
        if (!picture_detail::WriteFile(path, EncodePng(shown))) {
            return "could not write " + path.string();
        }
        std::cout << "wrote " << path.string() << "\n";
        return {};
    }
    const auto expected = DecodePng(picture_detail::ReadFile(path));
    const std::string rewrite =
        " If the window is meant to look different now, run the tests again with "
        "QUATROLLE_UPDATE_PICTURES=1 to rewrite the reference, and look at it before you commit "
        "it.";
    if (!expected) {
        const std::filesystem::path actual = FailedPictureFolder() / (name + ".actual.png");
        picture_detail::WriteFile(actual, EncodePng(shown));
        return "no reference picture could be read from " + path.string() +
               "; the picture shown is " + actual.string() + "." + rewrite;
    }
    const std::string difference = PictureDifference(shown, *expected, name);
    if (difference.empty()) {
        return {};
    }
    return "against " + path.string() + ": " + difference + "." + rewrite;
}
