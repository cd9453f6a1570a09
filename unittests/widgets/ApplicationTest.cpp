/*
 * Checks that exceptions thrown while the event loop runs become one critical message box each,
 * recorded by RecordingMessageBoxes, and that the loop keeps working. The sources tested are a
 * click handler, a timer callback, CKytTimer and DatabaseErrors::Show. When a bug report file is
 * set, each failure is appended to it with the date and an indented stack, and clearing the path
 * stops the writing. Exceptions that nothing catches go through the terminate handler, which also
 * writes the report before the process ends. A last test checks that every font name resolves to
 * one family.
 */
#include "support/RecordingMessageBoxes.h"
#include "support/TempDir.h"

#include "core/CKytTimer.h"
#include "core/UiFonts.h"
#include "database/DatabaseErrors.h"
#include "widgets/TImageButton.h"
#include "widgets/TorvanApplication.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFontInfo>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

// Lets a test throw from where the exception cannot be caught: out of a noexcept lambda, or out of
// a thread's function, both of which call std::terminate.
[[noreturn]] void Throw(const char *what)
{
    throw std::runtime_error(what);
}

QStringList Texts(const RecordingMessageBoxes &boxes)
{
    QStringList texts;
    for (const auto &shown : boxes.shown)
        texts << shown.text;
    return texts;
}

TEST(TorvanApplicationTest, AClickHandlerThrowingGivesOneCriticalBoxAndTheLoopGoesOn)
{
    RecordingMessageBoxes boxes;
    QWidget page;
    page.resize(300, 200);
    auto *button = new TImageButton(&page);
    button->setGeometry(10, 10, 128, 128);
    button->SetPictures(QStringLiteral("PNG_OK"));
    int clicks = 0;
    QObject::connect(button, &TImageButton::Clicked, [&] {
        ++clicks;
        throw std::runtime_error("x");
    });
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::Critical);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("x"));
    EXPECT_EQ(clicks, 1);

    // The loop runs on: a later event is handled, a second failure gives a second box.
    QEventLoop loop;
    bool later = false;
    // The zero-delay timer throws first, and the 20 ms timer only runs if the loop survived that
    // failure; it then ends loop.exec.
    QTimer::singleShot(0, &page, [] { throw std::logic_error("y"); });
    QTimer::singleShot(20, &page, [&] {
        later = true;
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(later);
    EXPECT_EQ(Texts(boxes), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));

    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    EXPECT_EQ(clicks, 2) << "the button still works";
}

TEST(TorvanApplicationTest, TimerAndDatabaseFailuresGoToTheSameBox)
{
    RecordingMessageBoxes boxes;
    DatabaseErrors::Show(QStringLiteral("no such table: Persons"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::Critical);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("no such table: Persons"));

    // The callback throws on every tick; the loop below processes events until a second box
    // appears or 10 s pass, and the timer is stopped before the check.
    CKytTimer timer(false, 5, [] { throw std::runtime_error("tick failed"); });
    QElapsedTimer clock;
    clock.start();
    while (boxes.shown.size() < 2 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    timer.Stop();
    ASSERT_GE(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, QStringLiteral("tick failed"));
}

TEST(TorvanApplicationTest, WithABugReportFileEachFailureIsAppendedWithTimeAndStack)
{
    RecordingMessageBoxes boxes;
    TempDir dir;
    const QString file = dir.File(QStringLiteral("bugreport.txt"));
    TorvanApplication::SetBugReportFile(file);
    // Both early failures are written to the file; after the path is cleared, a third failure
    // still shows a box but must not appear in the file.
    QTimer::singleShot(0, qApp, [] { throw std::runtime_error("first failure"); });
    QTimer::singleShot(1, qApp, [] { throw std::runtime_error("second failure"); });
    QElapsedTimer clock;
    clock.start();
    while (boxes.shown.size() < 2 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    TorvanApplication::SetBugReportFile(QString());
    QTimer::singleShot(0, qApp, [] { throw std::runtime_error("not written"); });
    while (boxes.shown.size() < 3 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(boxes.shown.size(), 3u);

    QFile report(file);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("first failure")));
    EXPECT_TRUE(text.contains(QStringLiteral("second failure")));
    EXPECT_FALSE(text.contains(QStringLiteral("not written")));
    EXPECT_TRUE(text.startsWith(QDate::currentDate().toString(Qt::ISODate))) << text.left(40).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n    "))) << "a stack under each entry";
}

TEST(TorvanApplicationTest, AnExceptionNobodyCatchesIsReportedBeforeTheProgramEnds)
{
    // Outside the event loop's guard (on the main thread before the loop, or on a worker
    // thread) the terminate handler writes the report, shows the box where it can, and ends.
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir;
    const QString file = dir.File(QStringLiteral("bugreport.txt"));
    TorvanApplication::SetBugReportFile(file);
    EXPECT_DEATH(
        {
            RecordingMessageBoxes boxes;
            [] () noexcept { Throw("failure outside the loop"); }();
        },
        "");
    EXPECT_DEATH(std::thread([] { Throw("failure on a worker"); }).join(), "");
    TorvanApplication::SetBugReportFile(QString());

    QFile report(file);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("failure outside the loop"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("failure on a worker"))) << text.toStdString();
}

// One typeface everywhere: the resources' names, fonts made by name and the application
// font all end at the same installed family.
TEST(TorvanApplicationTest, EveryFontNameEndsAtTheOneFamily)
{
    // QFontInfo reports the family actually matched rather than the one requested, so these checks
    // compare what is drawn.
    EXPECT_EQ(UiFonts::Family(), QStringLiteral("Carlito"));
    EXPECT_EQ(QFontInfo(UiFonts::Tahoma(24)).family(), UiFonts::Family());
    EXPECT_EQ(QFontInfo(UiFonts::Calibri(24, true)).family(), UiFonts::Family());
    EXPECT_EQ(QFontInfo(UiFonts::Tahoma(27)).pixelSize(), 27);
    for (const char *name : {"Tahoma", "Calibri", "Arial"})
        EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(name))).family(), UiFonts::Family()) << name;
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), UiFonts::Family());
}

} // namespace

int main(int argc, char **argv)
{
    // An existing setting is kept; otherwise the offscreen platform lets widgets be shown and
    // exposed without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object must exist before any test creates a widget.
    TorvanApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
