// Writes the device pixels the main window shows at a client size, which it takes as it shows
// as a page takes its viewport's, as the core paints them on the headless backend at the ratio
// QUATROLLE_TEST_SCALE gives, after what is asked for in turn: "pN" plays column N with the
// left button, "hN" leaves the pointer over column N, "sWxH" gives the client area a new
// size, as the layout depends on the sizes before, and "dWxH" makes its pixels that many
// device pixels, as a page's viewport does. Prints the client area's logical size
// ("window width height"), then the device bounds of the board view and of the strip ("name
// left top right bottom"), so that the page's tests know where to point and what to compare.
//
// Usage: window_pixels WIDTH HEIGHT OUTPUT.ppm [pN|hN|sWxH|dWxH]...

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "HeadlessBackend.h"
#include "ui/Unit1.h"

namespace {

TPointerInput OverColumn(const TControl& strip, int column, TPointerAction action,
                         std::optional<TMouseButton> button, TShiftState held) {
    const TPoint origin = strip.WindowOrigin();
    const double x = origin.X + (column + 0.5) * strip.Width() / rules::Columns;
    const double y = origin.Y + strip.Height() / 2.0;
    return {action, button, held, x, y};
}

void WritePpm(const TPixels& pixels, const char* path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << pixels.Width << ' ' << pixels.Height << "\n255\n";
    for (std::uint32_t pixel : pixels.Data) {
        const TColor c = UnpackColor(pixel);
        out.put(static_cast<char>(c.Red))
            .put(static_cast<char>(c.Green))
            .put(static_cast<char>(c.Blue));
    }
}

void PrintBounds(const char* name, const TControl& control) {
    const TRect r = control.DeviceBounds();
    std::printf("%s %d %d %d %d\n", name, r.Left, r.Top, r.Right, r.Bottom);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT OUTPUT.ppm [pN|hN|sWxH|dWxH]...\n", argv[0]);
        return 2;
    }
    TApplication application("quatrolle");
    Application->CreateForm(Form1);
    // The window takes the size first as a page takes its viewport's, before it shows.
    HeadlessWindowOf(*Form1).DecideSizeWhenShown({std::atoi(argv[1]), std::atoi(argv[2])});
    Form1->ShowAtDesignPlace();
    Application->ProcessMessages();
    TControl& strip = *Form1->FindComponent("PaintBox4");
    for (int i = 4; i < argc; ++i) {
        const std::string move = argv[i];
        if (move[0] == 's' || move[0] == 'd') {
            const std::size_t by = move.find('x');
            const TPoint size{std::atoi(move.c_str() + 1), std::atoi(move.c_str() + by + 1)};
            if (move[0] == 'd') {
                HeadlessWindowOf(*Form1).TellClientDeviceSize(size);
                Form1->SetClientSize(Form1->Width(), Form1->Height());
            } else {
                Form1->SetClientSize(size.X, size.Y);
            }
            Application->ProcessMessages();
            continue;
        }
        const int column = std::atoi(move.c_str() + 1);
        Form1->RoutePointer(OverColumn(strip, column, TPointerAction::Move, std::nullopt, 0));
        if (move[0] == 'p') {
            Form1->RoutePointer(
                OverColumn(strip, column, TPointerAction::Press, TMouseButton::mbLeft, ssLeft));
            Form1->RoutePointer(
                OverColumn(strip, column, TPointerAction::Release, TMouseButton::mbLeft, 0));
        }
        Application->ProcessMessages();
    }
    WritePpm(HeadlessWindowOf(*Form1).Screen(), argv[3]);
    std::printf("window %d %d\n", Form1->Width(), Form1->Height());
    PrintBounds("board", *Form1->FindComponent("PaintBox5"));
    PrintBounds("strip", strip);
    return 0;
}
