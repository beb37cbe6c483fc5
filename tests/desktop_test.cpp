#include <gtest/gtest.h>

#include <string>

#include "Printers.h"
#include "platform/Desktop.h"

// What the window takes from the desktop it was designed on, the same on every system: the
// families its fonts are drawn in, and where a message box stands.

namespace {

struct FamiliesCase {
    const char* name;
    const char* font;
    TFontFamilies families;
};

void PrintTo(const FamiliesCase& c, std::ostream* out) {
    *out << c.name;
}

const FamiliesCase kFamilies[] = {
    {"the_window_font_as_windows_draws_it_then_in_the_same_metrics",
     "MS Sans Serif",
     {{"Microsoft Sans Serif", "Arial", "Liberation Sans"}, TFontKind::SansSerif}},
    {"the_turn_panels_font_then_its_metric_twin",
     "Times New Roman",
     {{"Times New Roman", "Liberation Serif"}, TFontKind::Serif}},
    {"a_font_the_design_does_not_name_is_itself_or_sans_serif",
     "Verdana",
     {{"Verdana"}, TFontKind::SansSerif}},
    {"no_name_is_any_sans_serif", "", {{}, TFontKind::SansSerif}},
};

class FamiliesTest : public testing::TestWithParam<FamiliesCase> {};

TEST_P(FamiliesTest, AFontIsDrawnInTheFirstOfItsFamiliesASystemHas) {
    const TFontFamilies families = FamiliesOf(GetParam().font);
    EXPECT_EQ(families.Families, GetParam().families.Families);
    EXPECT_EQ(families.Kind, GetParam().families.Kind);
}

INSTANTIATE_TEST_SUITE_P(Fonts, FamiliesTest, testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

struct PlaceCase {
    const char* name;
    TRect workArea;
    TPoint box;    // its outer size, frame included
    TPoint place;  // its frame's top-left corner
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

// Work areas as desktops have them: a task bar at the bottom or a panel at the top leaves
// them short of the monitor, and a monitor left of the primary one lies at negative places.
const PlaceCase kPlaces[] = {
    {"centred_above_a_task_bar", {0, 0, 1920, 1040}, {300, 140}, {810, 450}},
    {"centred_below_a_top_panel", {0, 32, 1280, 800}, {301, 141}, {489, 345}},
    {"on_a_monitor_left_of_the_primary_one", {-1600, 0, 0, 860}, {300, 140}, {-950, 360}},
    {"wider_than_the_work_area_keeps_its_left_edge_in_it", {0, 0, 800, 600}, {900, 140}, {0, 230}},
    {"taller_than_the_work_area_keeps_its_caption_in_it", {0, 24, 800, 600}, {300, 700}, {250, 24}},
};

class PlaceTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceTest, ABoxStandsInTheMiddleOfTheWorkArea) {
    EXPECT_EQ(CentredIn(GetParam().workArea, GetParam().box), GetParam().place);
}

INSTANTIATE_TEST_SUITE_P(Boxes, PlaceTest, testing::ValuesIn(kPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
