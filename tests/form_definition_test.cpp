#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/FormDefinition.h"

namespace {

// A window of a panel holding a label.
struct TSmallForm : TForm {
    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
};

using Row = TControlDefinition<TSmallForm>;

struct ParentCase {
    const char* name;
    const char* panelParent;
    const char* labelParent;
    bool labelFirst;
    const char* error;  // nothing when the definition holds
};

void PrintTo(const ParentCase& c, std::ostream* out) {
    *out << c.name;
}

const ParentCase kParents[] = {
    {"named_parents_hold_their_children", "SmallForm", "Panel1", false, nullptr},
    {"no_parent_is_the_form", nullptr, "Panel1", false, nullptr},
    {"a_misspelt_parent", "SmallForm", "Panle1", false, "Panle1"},
    {"a_parent_that_comes_later", "SmallForm", "Panel1", true, "Panel1"},
    {"a_parent_that_holds_no_controls", "Label1", "SmallForm", true, "Label1"},
};

class FormDefinition : public testing::TestWithParam<ParentCase> {};

TEST_P(FormDefinition, PlacesEachControlInTheParentItNamesOrSaysWhatIsWrong) {
    const ParentCase& c = GetParam();
    const Row form{.Name = "SmallForm", .Bounds = {0, 0, 200, 100}};
    const Row panel{.Name = "Panel1",
                    .Control = &TSmallForm::Panel1,
                    .Parent = c.panelParent,
                    .Bounds = {10, 10, 100, 50}};
    const Row label{.Name = "Label1",
                    .Control = &TSmallForm::Label1,
                    .Parent = c.labelParent,
                    .Bounds = {5, 5, 40, 10}};
    const Row rows[] = {form, c.labelFirst ? label : panel, c.labelFirst ? panel : label};
    TSmallForm window;

    if (c.error) {
        try {
            LoadForm<TSmallForm>(window, rows);
            ADD_FAILURE() << "the definition was taken";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
        return;
    }
    LoadForm<TSmallForm>(window, rows);
    EXPECT_EQ(window.Panel1->Parent(), &window);
    EXPECT_EQ(window.Label1->Parent(), window.Panel1);
}

INSTANTIATE_TEST_SUITE_P(Parents, FormDefinition, testing::ValuesIn(kParents),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
