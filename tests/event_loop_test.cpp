#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "WindowFixture.h"

namespace {

// The window is built but the loop not yet run, as at start-up.
class StartUpTest : public testing::Test {
  protected:
    StartUpTest() : application_("quatrolle") { Application->CreateForm(Form1); }

    TApplication application_;
};

TEST_F(StartUpTest, CounterLabelsAreBoundBeforeAPointerEventThatWasAlreadyWaiting) {
    bool labelsWereBound = false;
    bool destroyed = false;
    Form1->PaintBox4->OnMouseMove = [&](TObject*, TShiftState, int, int) {
        labelsWereBound = TForm1Probe::MoveLabels(*Form1)[1] == Form1->Label1 &&
                          TForm1Probe::WinLabels(*Form1)[2] == Form1->Label4;
        Form1->Close();
    };
    Form1->OnDestroy = [&](TObject* sender) {
        destroyed = true;
        Form1->FormDestroy(sender);
    };
    Form1->ShowAtDesignPlace();
    Headless().Queue(Form1->NativeWindow(),
                     PointerAt(*Form1->PaintBox4, TPointerAction::Move, {30, 20}, {}, 0));

    Application->Run();

    EXPECT_TRUE(labelsWereBound);
    EXPECT_TRUE(destroyed) << "closing ends the loop, then the window is destroyed";
    EXPECT_EQ(Application->MainForm(), nullptr);
}

// The idle handler runs each time the loop is about to wait, but not before the loop has
// waited once, in which the system shows the first frame: nothing done while idle delays it.
TEST_F(StartUpTest, TheIdleHandlerRunsBeforeEveryWaitButTheFirst) {
    int idles = 0;
    std::vector<int> idlesAtEachWait;
    Application->OnIdle = [&] { ++idles; };
    Headless().WhenIdle([&] { idlesAtEachWait.push_back(idles); });
    Headless().WhenIdle([&] { idlesAtEachWait.push_back(idles); });
    Headless().WhenIdle([&] {
        idlesAtEachWait.push_back(idles);
        Form1->Close();
    });

    Application->Run();

    // The first wait takes the wake-up of the message the window posted as it was made.
    EXPECT_EQ(idlesAtEachWait, (std::vector<int>{1, 2, 3}));
}

class EventLoopTest : public WindowFixture {};

TEST_F(EventLoopTest, PostedMessagesAreHandledBeforeInputThatIsAlreadyWaiting) {
    constexpr unsigned Message = WM_USER + 9;
    std::vector<std::string> handled;
    form->BindMessage(Message, [&](TMessage& message) {
        handled.push_back("message " + std::to_string(message.WParam));
    });
    form->PaintBox4->OnMouseMove = [&](TObject*, TShiftState, int X, int) {
        handled.push_back("move to " + std::to_string(X));
    };
    Headless().Queue(form->NativeWindow(),
                     PointerAt(*form->PaintBox4, TPointerAction::Move, {30, 20}, {}, 0));
    PostMessage(form, Message, 1, 0);
    PostMessage(form, Message, 2, 0);
    EXPECT_EQ(handled, std::vector<std::string>{}) << "nothing is handled before the loop turns";

    Application->ProcessMessages();

    EXPECT_EQ(handled, (std::vector<std::string>{"message 1", "message 2", "move to 30"}));
    EXPECT_FALSE(Headless().InputWaiting());
}

// Posted messages are the core's own on every system, whatever their number.
TEST_F(EventLoopTest, AMessagePostedToAWindowThatIsGoneIsDropped) {
    constexpr unsigned Message = 0x8001;
    std::vector<std::string> handled;
    form->BindMessage(Message, [&](TMessage&) { handled.push_back("main window"); });
    auto other = std::make_unique<TForm>();
    other->BindMessage(Message, [&](TMessage&) { handled.push_back("the window gone"); });
    PostMessage(other.get(), Message, 0, 0);
    PostMessage(form, Message, 0, 0);

    other.reset();
    Application->ProcessMessages();

    EXPECT_EQ(handled, std::vector<std::string>{"main window"});
}

class SessionEndTest : public WindowFixture {};

// The system may end the process as soon as the window has heard that the session ends, so
// the program ends then and there, in the middle of a fall too: FormDestroy runs, the window
// is destroyed, and the process exits with code 0 without going back to the move.
TEST_F(SessionEndTest, EndsTheProgramBeforeTheWindowAnswersEvenDuringAFall) {
    EXPECT_EXIT(
        {
            form->OnDestroy = [this](TObject* sender) {
                std::fputs("FormDestroy ran\n", stderr);
                form->FormDestroy(sender);
            };
            std::atexit(
                [] { std::fprintf(stderr, "windows left: %zu\n", Headless().Windows().size()); });
            Pause() = [this] { Window().Events().SessionEnding(); };
            PlayColumn(3);
        },
        testing::ExitedWithCode(0), "FormDestroy ran\nwindows left: 0\n");
}

}  // namespace
