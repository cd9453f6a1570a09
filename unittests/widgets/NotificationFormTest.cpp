/*
 * Tests TNotificationForm::Notify, which returns a visible form at once. Each form fades in
 * through its FadeThread, and after an OK, Escape or close it deletes itself, which the tests see
 * as a QPointer turning null. Eventually polls a condition for up to 20 s while events run.
 */
#include "support/MainWindowFixture.h"

#include "widgets/TFadeThread.h"
#include "widgets/TImageButton.h"
#include "widgets/TNotificationForm.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

bool Eventually(const std::function<bool()> &condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Deferred deletions are flushed on each turn, so a form that asked to be deleted really
        // goes and its QPointer turns null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

bool FadedIn(TNotificationForm *form)
{
    // True only once a fade exists and reports Done.
    return Eventually([&] { return form->FadeThread() != nullptr && form->FadeThread()->Done; });
}

class NotificationForm : public MainWindowFixture<>
{
};

TEST_F(NotificationForm, ReturnsAtOnceAndIsGoneAfterItsOk)
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Torvan Touch"));
    QPointer<TNotificationForm> form = TNotificationForm::Notify(QStringLiteral("<b>Saved</b>"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Torvan Touch"));
    auto *label = form->findChild<QLabel *>(QStringLiteral("PromptMessageLabel"));
    EXPECT_EQ(label->text(), QStringLiteral("<b>Saved</b>"));
    // Plain text shows the markup literally rather than as bold.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(form->FrontPanel()->testAttribute(Qt::WA_AcceptTouchEvents));
    ASSERT_TRUE(FadedIn(form));

    QTest::mouseClick(form->findChild<TImageButton *>(QStringLiteral("OkButton")), Qt::LeftButton);
    EXPECT_TRUE(Eventually([&] { return form.isNull(); })) << "deleted itself after the fade-out";
}

TEST_F(NotificationForm, EscapeAndTheWindowsCloseAreAnOk)
{
    QPointer<TNotificationForm> escaped = TNotificationForm::Notify(QStringLiteral("one"));
    QPointer<TNotificationForm> closed = TNotificationForm::Notify(QStringLiteral("two"));
    ASSERT_TRUE(FadedIn(escaped));
    ASSERT_TRUE(FadedIn(closed));
    EXPECT_TRUE(escaped->isVisible());
    // Two forms can be open together, and closing one leaves the other.
    EXPECT_TRUE(closed->isVisible()) << "several at once";

    QTest::keyClick(escaped, Qt::Key_Escape);
    EXPECT_TRUE(Eventually([&] { return escaped.isNull(); }));
    ASSERT_FALSE(closed.isNull()) << "the other stays";
    EXPECT_TRUE(closed->isVisible());

    closed->close();
    EXPECT_TRUE(Eventually([&] { return closed.isNull(); }));
}

TEST_F(NotificationForm, ClosedAtOnceBeforeItsFadeInItStillGoes)
{
    QPointer<TNotificationForm> form = TNotificationForm::Notify(QStringLiteral("quick"));
    // An OK before the fade-in has finished still leads to deletion.
    form->OkButtonClick();
    form->OkButtonClick(); // a second tap during the fade-out changes nothing
    EXPECT_TRUE(Eventually([&] { return form.isNull(); }));
}

} // namespace
