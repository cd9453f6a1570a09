// Pictures of the training page, for a person to look at. Runs only when TORVAN_SHOTS_DIR
// names a folder: the PNGs go there.
#include "TrainerScreenFixture.h"

#include "widgets/TNotificationForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace {

// An empty subclass, so the picture tests form a suite of their own.
class TrainerShots : public TrainerScreenFixture
{
};

// The page with the notice over its centre, as the application shows it.
QImage WithNotice(QImage page, const QString &text)
{
    // Shows the notice as the application does. Events are then processed for 800 ms, so the
    // notice has faded in before it is grabbed.
    TNotificationForm *form = TNotificationForm::Notify(text);
    QElapsedTimer fade;
    fade.start();
    while (fade.elapsed() < 800)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const QImage shown = form->grab().toImage();
    // The notice is drawn centred on the page. A 400-pixel-wide notice on a 1280-pixel page starts
    // at x = 440.
    QPainter(&page).drawImage((page.width() - shown.width()) / 2, (page.height() - shown.height()) / 2, shown);
    // Presses the notice's OK button, so the next picture does not show it.
    form->OkButtonClick();
    return page;
}

} // namespace

TEST_F(TrainerShots, TheTrainingPageAtBothResolutions)
{
    // Without the folder the test is skipped rather than failed.
    const QString dir = qEnvironmentVariable("TORVAN_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TORVAN_SHOTS_DIR not set";
    struct Shot
    {
        int32_t Resolution;
        int32_t Mode;
        QSize Size;
        const char *Name;
    };
    // Resolution 1 goes with 1280x800 and resolution 0 with 1024x768. Modes 0, 1 and 3 are
    // pictured, and mode 7 as a mode the program does not know.
    for (const Shot &shot : {Shot{1, 0, {1280, 800}, "training-1280x800-power"},
                             Shot{0, 0, {1024, 768}, "training-1024x768-power"},
                             Shot{1, 3, {1280, 800}, "training-1280x800-vo2"},
                             Shot{0, 1, {1024, 768}, "training-1024x768-kpm"},
                             // A hand-edited mode: the display only.
                             Shot{1, 7, {1280, 800}, "training-1280x800-unknown-mode"},
                             Shot{0, 7, {1024, 768}, "training-1024x768-unknown-mode"}}) {
        CKytSettings::Instance().Resolution = shot.Resolution;
        CKytSettings::Instance().TrainingMode = shot.Mode;
        m_window.resize(shot.Size);
        auto ctrl = Make();
        ctrl->Show();
        // The idle page, before any target or START.
        m_window.grab().save(QDir(dir).filePath(QLatin1String(shot.Name) + "-idle.png"));
        if (shot.Mode <= 4)
            SetTarget(*ctrl, shot.Mode == 3 ? 15 : shot.Mode == 1 ? 600 : 120);
        ctrl->Form()->TestButtonClick();
        ASSERT_TRUE(ctrl->IsRunning());
        // 400 steps of two ticks each make 400 seconds of training.
        for (int t = 0; t < 400; ++t) {
            // The pulse rises from 95 towards 140: after 60 s it is 95 + 45 × (1 − e⁻¹) ≈ 123. The
            // rpm swings between 57 and 63.
            m_ergometer->Pulse = int32_t(95 + 45 * (1 - std::exp(-t / 60.0)));
            m_ergometer->Rpm = int32_t(60 + 3 * std::sin(t / 7.0));
            m_ergometer->Force = 42;
            // At second 150, two clicks raise the target, so the chart shows a step.
            if (t == 150) {
                ctrl->Form()->PlusImageClick(ctrl->Form()->PlusImage());
                ctrl->Form()->PlusImageClick(ctrl->Form()->PlusMedImage());
            }
            Tick(*ctrl, 2);
        }
        EXPECT_TRUE(m_window.grab().save(QDir(dir).filePath(QLatin1String(shot.Name) + "-running.png")));
        // No answer is queued, so the stop is confirmed and the next shot starts idle.
        ctrl->Form()->StopButtonClick();
    }
}

// The page and its notice after the ergometer stopped answering in training.
TEST_F(TrainerShots, TheEndOfTrainingOnASilentErgometer)
{
    const QString dir = qEnvironmentVariable("TORVAN_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TORVAN_SHOTS_DIR not set";
    for (const auto &[resolution, size] : {std::pair{1, QSize(1280, 800)}, std::pair{0, QSize(1024, 768)}}) {
        CKytSettings::Instance().Resolution = resolution;
        CKytSettings::Instance().TrainingMode = 0;
        m_window.resize(size);
        m_notices.clear();
        // The first answer is stamped before the screen is made, so no gap has built up at START.
        m_ergometer->LastAnswer = m_answerClock->Now();
        auto ctrl = Make();
        ctrl->Show();
        SetTarget(*ctrl, 120);
        ctrl->Form()->TestButtonClick();
        ASSERT_TRUE(ctrl->IsRunning());
        for (int t = 0; t < 60; ++t) {
            m_ergometer->Pulse = int32_t(95 + 45 * (1 - std::exp(-t / 20.0)));
            m_ergometer->Rpm = 60;
            m_ergometer->Force = 42;
            m_answerClock->Advance(std::chrono::seconds(1));
            // The device answers until t = 53. Five silent seconds then end training before the 60
            // steps are over.
            if (t < 54)
                m_ergometer->LastAnswer = m_answerClock->Now();
            Tick(*ctrl, 2);
        }
        ASSERT_FALSE(ctrl->IsRunning());
        ASSERT_EQ(m_notices.size(), 1);
        // The page grabbed after the stop, with the recorded notice drawn over it.
        const QImage page = WithNotice(m_window.grab().toImage(), m_notices.front());
        EXPECT_TRUE(page.save(QDir(dir).filePath(
            QStringLiteral("training-no-answer-%1x%2.png").arg(size.width()).arg(size.height()))));
    }
}

// The idle page whose ergometer fell silent before START, and START's notice.
TEST_F(TrainerShots, StartRefusedOnAnErgometerGoneSilent)
{
    const QString dir = qEnvironmentVariable("TORVAN_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TORVAN_SHOTS_DIR not set";
    for (const auto &[resolution, size] : {std::pair{1, QSize(1280, 800)}, std::pair{0, QSize(1024, 768)}}) {
        CKytSettings::Instance().Resolution = resolution;
        CKytSettings::Instance().TrainingMode = 0;
        m_window.resize(size);
        m_notices.clear();
        m_source->What = TrainerBikeSource::Finds::Ergometer;
        m_ergometer->Pulse = 97;
        m_ergometer->LastAnswer = m_answerClock->Now();
        auto ctrl = Make();
        ctrl->Show();
        // One heart-rate second with a fresh answer connects the device and shows the pulse.
        ctrl->OnHeartRateTimer();
        m_source->What = TrainerBikeSource::Finds::Nothing;
        // Six silent seconds with nothing found: the pulse drops to 0 and the bike is released.
        for (int s = 0; s < 6; ++s) {
            m_answerClock->Advance(std::chrono::seconds(1));
            ctrl->OnHeartRateTimer();
        }
        ASSERT_EQ(ctrl->Form()->HeartRateLabel()->text(), "0");
        // START refuses with the single notice that the picture shows.
        ASSERT_FALSE(ctrl->Start());
        ASSERT_EQ(m_notices.size(), 1);
        const QImage page = WithNotice(m_window.grab().toImage(), m_notices.front());
        EXPECT_TRUE(page.save(QDir(dir).filePath(
            QStringLiteral("training-silent-before-start-%1x%2.png").arg(size.width()).arg(size.height()))));
    }
}
