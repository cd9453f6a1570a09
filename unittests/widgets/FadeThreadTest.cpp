/*
 * Tests TFadeThread, which fades a page or a dialog in and out in alpha steps of 10. With 2 as its
 * second argument it also raises a backdrop over the main window. Most tests step by hand and
 * record FormAlpha and BackdropAlpha after each step in a Trace, then compare the result with
 * ramps from Ramp, while one test lets the timer drive the fade during event processing. The
 * fixture gives the class a main window with a page and a button through the static SetMainWindow,
 * which becomes the backdrop's parent. Pages fade through a QGraphicsOpacityEffect and dialogs
 * through windowOpacity.
 */
#include "widgets/TFadeThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Each step adds one entry to each vector, so both sizes equal steps.
struct Trace
{
    std::vector<int> form;
    std::vector<int> backdrop;
    int steps = 0;
};

// Steps by hand until the fade is done (the timer never fires without an event loop).
Trace StepUntilDone(TFadeThread &fade)
{
    Trace trace;
    // The 100-step cap ends the loop if Done never becomes true, so a broken fade fails the
    // comparison instead of hanging.
    while (!fade.Done && trace.steps < 100) {
        fade.Step();
        ++trace.steps;
        trace.form.push_back(fade.FormAlpha());
        trace.backdrop.push_back(fade.BackdropAlpha());
    }
    return trace;
}

// Inclusive when the range lands on to: Ramp(10, 250, 10) gives 10, 20, …, 250, which is 25
// values.
std::vector<int> Ramp(int from, int to, int step)
{
    std::vector<int> values;
    for (int v = from; step > 0 ? v <= to : v >= to; v += step)
        values.push_back(v);
    return values;
}

// Relies on the fade's own timer rather than Step, gives up after 20 s, and returns whether the
// fade finished.
bool WaitUntilDone(TFadeThread &fade)
{
    QElapsedTimer clock;
    clock.start();
    while (!fade.Done && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return fade.Done;
}

qreal EffectOpacity(QWidget &page)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(page.graphicsEffect());
    // Returns -1 when there is no effect, so a page without an effect can be told apart from one
    // at opacity 0.
    return effect != nullptr ? effect->opacity() : -1.0;
}

// A main window with one page and a button that the backdrop must cover.
class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main = std::make_unique<QWidget>();
        main->resize(800, 600);
        page = new QWidget(main.get());
        page->setGeometry(0, 0, 800, 600);
        button = new QPushButton(QStringLiteral("under"), main.get());
        button->setGeometry(100, 100, 200, 80);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        TFadeThread::SetMainWindow(main.get());
    }

    // Clears the static main window before the fixture destroys main, so the fade class is not
    // left holding a deleted widget.
    void TearDown() override { TFadeThread::SetMainWindow(nullptr); }

    std::unique_ptr<QWidget> main;
    QWidget *page = nullptr;
    QPushButton *button = nullptr;
    int clicks = 0;
};

using FadeThreadPage = MainWindowFixture;
using FadeThreadDialog = MainWindowFixture;

TEST_F(FadeThreadPage, NewFadeKeepsThePageInvisibleUntilFadedIn)
{
    TFadeThread fade(true, 1, page);
    EXPECT_TRUE(fade.Done);
    EXPECT_TRUE(fade.FadingIn());
    EXPECT_EQ(fade.FormAlpha(), 0);
    EXPECT_TRUE(fade.AlphaBlending());
    EXPECT_EQ(EffectOpacity(*page), 0.0);
    EXPECT_EQ(fade.Backdrop(), nullptr);
}

TEST_F(FadeThreadPage, FadesInAndOutInStepsOfTenEndingOnTheLimits)
{
    TFadeThread fade(true, 1, page);

    fade.FadeIn();
    EXPECT_FALSE(fade.Done);
    Trace in = StepUntilDone(fade);
    std::vector<int> expectedIn = Ramp(10, 250, 10);
    // 25 ramp values plus the final 255 make the 26 steps checked next.
    expectedIn.push_back(255);
    EXPECT_EQ(in.form, expectedIn);
    EXPECT_EQ(in.steps, 26);
    EXPECT_FALSE(fade.AlphaBlending());
    EXPECT_EQ(page->graphicsEffect(), nullptr) << "an opaque page carries no effect";
    EXPECT_EQ(fade.Backdrop(), nullptr) << "mode 1 has no backdrop";

    fade.FadeOut();
    Trace out = StepUntilDone(fade);
    // 25 values from 245 down to 5, then the final 0, again make 26 steps.
    std::vector<int> expectedOut = Ramp(245, 5, -10);
    expectedOut.push_back(0);
    EXPECT_EQ(out.form, expectedOut);
    EXPECT_TRUE(fade.AlphaBlending()) << "a faded-out page stays blended at 0";
    EXPECT_EQ(EffectOpacity(*page), 0.0);

    // Shown again, it comes back from 0.
    fade.FadeIn();
    fade.Step();
    EXPECT_EQ(fade.FormAlpha(), 10);
    EXPECT_NEAR(EffectOpacity(*page), 10 / 255.0, 1e-9);
}

TEST_F(FadeThreadPage, AReversedFadeTakesOverFromTheCurrentAlpha)
{
    TFadeThread fade(true, 1, page);
    fade.FadeIn();
    for (int i = 0; i < 5; ++i)
        fade.Step();
    ASSERT_EQ(fade.FormAlpha(), 50);

    fade.FadeOut();
    Trace out = StepUntilDone(fade);
    EXPECT_EQ(out.form, (std::vector<int>{40, 30, 20, 10, 0}));
}

TEST_F(FadeThreadPage, TheTimerRunsTheStepsWhileEventsAreProcessed)
{
    // Passes false and never calls Step, so only the processed events move the fade.
    TFadeThread fade(false, 1, page);
    fade.FadeIn();
    ASSERT_TRUE(WaitUntilDone(fade));
    EXPECT_EQ(fade.FormAlpha(), 255);

    fade.FadeOutAndWait();
    EXPECT_TRUE(fade.Done);
    EXPECT_EQ(fade.FormAlpha(), 0);
}

TEST_F(FadeThreadDialog, BackdropRisesTo128AndIsRemovedAfterTheFadeOut)
{
    main->show();
    QWidget dialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    TFadeThread fade(true, 2, &dialog);
    EXPECT_EQ(dialog.windowOpacity(), 0.0) << "a window fades by its own opacity";

    fade.FadeIn();
    Trace in = StepUntilDone(fade);
    // 13 values from 10 to 130, then resize pads with 128 up to 26 entries, one for each dialog
    // step.
    std::vector<int> expectedBackdrop = Ramp(10, 130, 10);
    expectedBackdrop.resize(26, 128);
    EXPECT_EQ(in.backdrop, expectedBackdrop);
    EXPECT_EQ(in.form.back(), 255);
    EXPECT_EQ(in.steps, 26);
    EXPECT_EQ(dialog.windowOpacity(), 1.0);

    QPointer<QWidget> backdrop = fade.Backdrop();
    ASSERT_NE(backdrop, nullptr) << "the backdrop stays while the dialog is shown";
    EXPECT_EQ(backdrop->parentWidget(), main.get());
    EXPECT_EQ(backdrop->geometry(), main->rect());
    main->resize(1024, 768);
    EXPECT_EQ(backdrop->geometry(), main->rect()) << "it follows the main window's size";

    fade.FadeOut();
    Trace out = StepUntilDone(fade);
    ASSERT_EQ(out.steps, 26);
    // From 128 down to 0 in 13 steps, well before the dialog's last step.
    EXPECT_EQ(out.backdrop[0], 118);
    EXPECT_EQ(out.backdrop[11], 8);
    EXPECT_EQ(out.backdrop[12], 0);
    EXPECT_EQ(out.form.back(), 0);
    // The QPointer turns null only because the backdrop widget was deleted, not merely hidden.
    EXPECT_EQ(backdrop, nullptr) << "deleted at the end of the fade-out";
    EXPECT_EQ(fade.Backdrop(), nullptr);
}

TEST_F(FadeThreadDialog, AFadeOutBeforeTheFirstStepStillEnds)
{
    QWidget dialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    TFadeThread fade(true, 2, &dialog);
    fade.FadeIn();
    fade.FadeOut(); // closed at once: no step has run, so there is no backdrop yet
    Trace out = StepUntilDone(fade);
    EXPECT_TRUE(fade.Done);
    EXPECT_EQ(out.steps, 1);
    EXPECT_EQ(fade.Backdrop(), nullptr);
}

TEST_F(FadeThreadDialog, AReversedDialogFadeLowersAndRemovesTheBackdrop)
{
    QWidget dialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    TFadeThread fade(true, 2, &dialog);
    fade.FadeIn();
    for (int i = 0; i < 4; ++i)
        fade.Step();
    // After four steps both alphas stand at 40, so the reversal reaches 0 in four steps.
    ASSERT_EQ(fade.BackdropAlpha(), 40);
    fade.FadeOut();
    Trace out = StepUntilDone(fade);
    EXPECT_EQ(out.backdrop, (std::vector<int>{30, 20, 10, 0}));
    EXPECT_EQ(out.form, (std::vector<int>{30, 20, 10, 0}));
    EXPECT_EQ(fade.Backdrop(), nullptr);
}

TEST_F(FadeThreadDialog, DeletingTheFadeRemovesABackdropStillShown)
{
    QWidget dialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    QPointer<QWidget> backdrop;
    {
        TFadeThread fade(true, 2, &dialog);
        fade.FadeIn();
        fade.Step();
        backdrop = fade.Backdrop();
        ASSERT_NE(backdrop, nullptr);
    }
    // Leaving the scope destroys the fade, and the backdrop shown after one step goes with it.
    EXPECT_EQ(backdrop, nullptr);
}

TEST_F(FadeThreadDialog, TheBackdropTakesTheInputMeantForWhatLiesUnderIt)
{
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    const QPoint onButton = button->geometry().center();

    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier, onButton);
    ASSERT_EQ(clicks, 1) << "without a backdrop the click reaches the button";

    // With focus on the button, Space would normally press it, and Tab then Space reaches the next
    // focus target, so these keys test whether input gets past the backdrop.
    button->setFocus();
    QWidget dialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    TFadeThread fade(true, 2, &dialog);
    fade.FadeIn();
    fade.Step();
    ASSERT_NE(fade.Backdrop(), nullptr);
    // After one step the backdrop is the topmost child at the button's centre, so mouse input
    // there goes to it.
    EXPECT_EQ(main->childAt(onButton), fade.Backdrop());

    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier, onButton);
    QTest::keyClick(main->windowHandle(), Qt::Key_Space);
    QTest::keyClick(main->windowHandle(), Qt::Key_Tab);
    QTest::keyClick(main->windowHandle(), Qt::Key_Space);
    EXPECT_EQ(clicks, 1) << "neither click nor keys reach the button";
}

} // namespace
