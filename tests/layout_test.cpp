#include "ImageTesting.h"
#include "platform/Controls.h"

namespace {

struct Child {
    const char* name;
    TAlign align;
    TAnchors anchors;
    TRect design;    // left, top, right, bottom
    TRect expected;  // after the container becomes 300 x 250
};

// A container designed at 200 x 100 with one child of each alignment, created in this
// order, and fixed children anchored in different ways. It grows by 100 across and by 150
// down, so that an edge moved by the wrong growth shows.
const Child kChildren[] = {
    {"client", TAlign::alClient, akLeft | akTop, {0, 0, 10, 10}, {30, 20, 260, 220}},
    {"left", TAlign::alLeft, akLeft | akTop, {0, 0, 30, 10}, {0, 20, 30, 220}},
    {"top", TAlign::alTop, akLeft | akTop, {0, 0, 10, 20}, {0, 0, 300, 20}},
    {"right", TAlign::alRight, akLeft | akTop, {0, 0, 40, 10}, {260, 20, 300, 220}},
    {"bottom", TAlign::alBottom, akLeft | akTop, {0, 0, 10, 30}, {0, 220, 300, 250}},
    {"fixed", TAlign::alNone, akLeft | akTop, {5, 6, 15, 16}, {5, 6, 15, 16}},
    {"anchored_right", TAlign::alNone, akTop | akRight, {150, 6, 160, 16}, {250, 6, 260, 16}},
    {"anchored_bottom", TAlign::alNone, akLeft | akBottom, {5, 80, 15, 90}, {5, 230, 15, 240}},
    {"stretched", TAlign::alNone, akLeft | akRight | akTop, {10, 40, 190, 50}, {10, 40, 290, 50}},
    {"stretched_down",
     TAlign::alNone,
     akLeft | akTop | akBottom,
     {20, 10, 30, 50},
     {20, 10, 30, 200}},
};

TEST(Layout, PlacesTopBottomLeftRightThenClientAndKeepsAnchoredDistances) {
    TPanel container(nullptr);
    container.SetBounds(0, 0, 200, 100);
    std::vector<TPanel*> children;
    for (const Child& c : kChildren) {
        auto* child = new TPanel(&container);  // owned by the container
        child->Align = c.align;
        child->Anchors = c.anchors;
        child->SetBounds(c.design.Left, c.design.Top, c.design.Width(), c.design.Height());
        children.push_back(child);
    }

    container.SetBounds(0, 0, 300, 250);

    for (size_t i = 0; i < children.size(); ++i) {
        EXPECT_EQ(children[i]->BoundsRect(), kChildren[i].expected) << kChildren[i].name;
    }
}

TEST(Layout, ResizingAnAlignedChildPlacesItsSiblingsAgainAtOnce) {
    TPanel container(nullptr);
    container.SetBounds(0, 0, 100, 100);
    auto* top = new TPanel(&container);
    auto* rest = new TPanel(&container);
    top->Align = TAlign::alTop;
    rest->Align = TAlign::alClient;
    top->SetHeight(10);

    top->SetHeight(35);

    EXPECT_EQ(top->BoundsRect(), (TRect{0, 0, 100, 35}));
    EXPECT_EQ(rest->BoundsRect(), (TRect{0, 35, 100, 100}));
}

}  // namespace
