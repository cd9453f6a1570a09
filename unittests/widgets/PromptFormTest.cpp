/*
 * Drives TPromptForm through its two ways of asking: ShowPrompt, after which the caller polls
 * ModalResult while processing events, and ShowPromptModal, which returns the answer itself. A
 * shown prompt fades in through a TFadeThread whose backdrop sits on the fixture's main window.
 * Each close path (OK, Cancel, Escape, closing the window) must answer 1 for OK and 2 otherwise,
 * and by the time the polled answer is seen the fade thread and backdrop must be gone. Further
 * tests cover the button pictures on press and release, the first answer winning, and the
 * ShowPolledPrompt and ShowModalPrompt helpers.
 */
#include "support/MainWindowFixture.h"

#include "widgets/TFadeThread.h"
#include "widgets/TImageButton.h"
#include "widgets/TPromptForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>

namespace {

// Finds a child button by object name; null if the form has none of that name.
TImageButton *Button(TPromptForm &prompt, const char *name)
{
    return prompt.findChild<TImageButton *>(QLatin1String(name));
}

// What the test start and the screens do: poll the result while processing events.
int PollPrompt(TPromptForm &prompt)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Reading the result before processing events means one more event pass and sleep still
        // run after the answer appears, before it is returned.
        const int result = prompt.ModalResult();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (result != 0)
            return result;
        // After 20 seconds gives up with -1, which no case expects, so a prompt that never answers
        // fails the test instead of hanging it.
        if (clock.elapsed() > 20000)
            return -1;
    }
}

bool FadedIn(TPromptForm &prompt)
{
    QElapsedTimer clock;
    clock.start();
    // Processes events in slices of at most 5 ms until the fade thread reports Done; a null
    // FadeThread ends the wait at once and counts as not faded in.
    while (prompt.FadeThread() != nullptr && !prompt.FadeThread()->Done && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return prompt.FadeThread() != nullptr && prompt.FadeThread()->Done;
}

void Later(std::function<void()> action)
{
    // The 20 ms delay lets the caller get into its polling loop or modal call first, so the action
    // acts on a prompt that is already open.
    QTimer::singleShot(20, qApp, std::move(action));
}

struct CloseCase
{
    const char *name;
    std::function<void(TPromptForm &)> close;
    int expected;
};

// Each case closes the prompt one way and names the answer expected: 1 for OK, 2 for Cancel,
// Escape and closing the window.
const CloseCase CloseCases[] = {
    {"OK", [](TPromptForm &p) { QTest::mouseClick(Button(p, "OkButton"), Qt::LeftButton); }, 1},
    {"Cancel", [](TPromptForm &p) { QTest::mouseClick(Button(p, "CancelButton"), Qt::LeftButton); }, 2},
    {"Escape", [](TPromptForm &p) { QTest::keyClick(&p, Qt::Key_Escape); }, 2},
    {"window closed", [](TPromptForm &p) { p.close(); }, 2},
};

// Lets gtest show a case by its name in failure messages.
void PrintTo(const CloseCase &c, std::ostream *os)
{
    *os << c.name;
}

// MainWindowFixture supplies main, the window the fade backdrop is expected to be parented to.
class PromptForm : public MainWindowFixture<::testing::TestWithParam<CloseCase>>
{
};

TEST_P(PromptForm, PolledPromptReportsTheAnswerAfterItHasFadedOut)
{
    const CloseCase &c = GetParam();
    TPromptForm prompt(nullptr, 2);
    ASSERT_EQ(prompt.ModalResult(), 0);
    ASSERT_FALSE(prompt.isVisible());

    prompt.ShowPrompt(QStringLiteral("Stop the test?"));
    EXPECT_TRUE(prompt.isVisible());
    // ShowPrompt leaves the prompt non-modal; the modal test checks that ShowPromptModal sets
    // IsModalPrompt.
    EXPECT_FALSE(prompt.IsModalPrompt());
    EXPECT_EQ(prompt.findChild<QLabel *>(QStringLiteral("PromptMessageLabel"))->text(),
              QStringLiteral("Stop the test?"));
    ASSERT_TRUE(FadedIn(prompt));
    // QPointer becomes null once the backdrop is deleted, which is how the end of the test sees
    // that it was removed.
    QPointer<QWidget> backdrop = prompt.FadeThread()->Backdrop();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->parentWidget(), &main);
    EXPECT_EQ(prompt.ModalResult(), 0) << "still open";

    // The close runs from the timer while PollPrompt below is processing events.
    Later([&] { c.close(prompt); });
    EXPECT_EQ(PollPrompt(prompt), c.expected);
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_EQ(prompt.FadeThread(), nullptr) << "the closing has run to its end";
    EXPECT_EQ(backdrop, nullptr);
}

TEST_P(PromptForm, ModalPromptReturnsTheAnswer)
{
    const CloseCase &c = GetParam();
    TPromptForm prompt(nullptr, 2);
    // Runs from within ShowPromptModal's event processing, waiting there for the fade-in before
    // closing, because ShowPromptModal only returns once answered.
    Later([&] {
        ASSERT_TRUE(FadedIn(prompt));
        c.close(prompt);
    });
    EXPECT_EQ(prompt.ShowPromptModal(QStringLiteral("Continue?")), c.expected);
    EXPECT_TRUE(prompt.IsModalPrompt());
    EXPECT_FALSE(prompt.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Closes, PromptForm, ::testing::ValuesIn(CloseCases),
                         [](const ::testing::TestParamInfo<CloseCase> &info) {
                             // Test names may not hold spaces, so "window closed" becomes
                             // window_closed.
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

TEST(PromptFormButtons, PicturesFollowPressAndRelease)
{
    TPromptForm prompt(nullptr, 2);
    prompt.ShowPrompt(QStringLiteral("?"));
    TImageButton *ok = Button(prompt, "OkButton");
    TImageButton *cancel = Button(prompt, "CancelButton");
    EXPECT_EQ(ok->PictureName(), QStringLiteral("PNG_OK_UP"));
    EXPECT_EQ(cancel->PictureName(), QStringLiteral("PNG_CANCEL_UP"));

    // The press alone swaps in the _DOWN picture, before any release.
    QTest::mousePress(ok, Qt::LeftButton, Qt::NoModifier, QPoint(64, 64));
    EXPECT_EQ(ok->PictureName(), QStringLiteral("PNG_OK_DOWN"));
    // Released away from the picture: the press is taken back, nothing is answered.
    QTest::mouseRelease(ok, Qt::LeftButton, Qt::NoModifier, QPoint(400, 64));
    EXPECT_EQ(ok->PictureName(), QStringLiteral("PNG_OK_UP"));
    EXPECT_EQ(prompt.ModalResult(), 0);

    QTest::mousePress(cancel, Qt::LeftButton, Qt::NoModifier, QPoint(64, 64));
    EXPECT_EQ(cancel->PictureName(), QStringLiteral("PNG_CANCEL_DOWN"));
    QTest::mouseRelease(cancel, Qt::LeftButton, Qt::NoModifier, QPoint(64, 64));
    EXPECT_EQ(cancel->PictureName(), QStringLiteral("PNG_CANCEL_UP"));
    // The release over the button answers at once; no event processing is needed for ModalResult
    // to change.
    EXPECT_EQ(prompt.ModalResult(), 2);
}

TEST(PromptFormButtons, TheFirstAnswerWinsOverOnesGivenDuringTheFadeOut)
{
    TPromptForm prompt(nullptr, 2);
    prompt.ShowPrompt(QStringLiteral("?"));
    ASSERT_TRUE(FadedIn(prompt));
    // Queued now, run by the fade-out's own event processing.
    QTimer::singleShot(0, &prompt, [&] { QTest::mouseClick(Button(prompt, "CancelButton"), Qt::LeftButton); });
    // OK answers first; the queued Cancel click can only run once the fade-out processes events,
    // and must not replace the 1.
    QTest::mouseClick(Button(prompt, "OkButton"), Qt::LeftButton);
    EXPECT_EQ(prompt.ModalResult(), 1);
    // Delivers anything still queued, so the second check also covers a Cancel click that runs
    // after the OK click has returned.
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt.ModalResult(), 1);
}

} // namespace

namespace {

// The helpers create their own form, so the test reaches it by looking for the first visible
// top-level TPromptForm.
TPromptForm *OpenPrompt()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *prompt = qobject_cast<TPromptForm *>(w); prompt != nullptr && prompt->isVisible())
            return prompt;
    return nullptr;
}

struct HelperCase
{
    const char *button;
    int expected;
};

class PromptHelpers : public ::testing::TestWithParam<HelperCase>
{
};

TEST_P(PromptHelpers, PolledAndModalPromptsGiveTheAnswerAndTimersRunMeanwhile)
{
    // Runs the same steps through the polled helper and then the modal one, each round with its
    // own ticker and click.
    for (bool polled : {true, false}) {
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        // A 5 ms ticker over the 150 ms before the click fires many times if events keep flowing;
        // more than 3 ticks is the loose bound checked below.
        ticker.start(5);
        // The click is queued before the helper is called and fires from within the helper's own
        // event processing.
        QTimer::singleShot(150, qApp, [&] {
            TPromptForm *prompt = OpenPrompt();
            ASSERT_NE(prompt, nullptr);
            QTest::mouseClick(prompt->findChild<TImageButton *>(QLatin1String(GetParam().button)), Qt::LeftButton);
        });
        const QString text = QStringLiteral("Stop?");
        EXPECT_EQ(polled ? ShowPolledPrompt(text) : ShowModalPrompt(text), GetParam().expected) << polled;
        EXPECT_GT(ticks, 3) << "ticks ran while the prompt was open";
        // OpenPrompt skips hidden forms, so this shows the helper's prompt is no longer visible.
        EXPECT_EQ(OpenPrompt(), nullptr) << "deleted";
        // Delivers pending deferred deletions so the first round's form is gone before the second
        // round looks for a prompt.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, PromptHelpers,
                         ::testing::Values(HelperCase{"OkButton", 1}, HelperCase{"CancelButton", 2}),
                         [](const ::testing::TestParamInfo<HelperCase> &info) {
                             // Names each instance by its button, such as OkButton.
                             return std::string(info.param.button);
                         });

} // namespace
