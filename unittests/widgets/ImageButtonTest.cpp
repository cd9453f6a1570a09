/*
 * Tests how TImageButton reacts to the mouse and to touch. The fixture puts one button on a page
 * registered with CKytTouchCtrl and records in Seen which picture is shown at each MouseDown and
 * MouseUp, and how many Clicked signals arrive. The pictures come from one base name, and the
 * tests expect its _UP and _DOWN forms. Tap sends one touch press and release, then processes
 * events so the signals arrive before the checks.
 */
#include "core/CKytTouchCtrl.h"
#include "widgets/TImageButton.h"

#include <QPointingDevice>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What one press and release on the button brought: the picture seen at each signal.
struct Seen
{
    QStringList downs;
    QStringList ups;
    int clicks = 0;
};

class ImageButton : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page.resize(400, 300);
        // As every page does; the page must not turn one tap into two.
        CKytTouchCtrl::Instance().RegisterWindow(&page);
        button = new TImageButton(&page);
        button->setGeometry(100, 80, 128, 128);
        button->SetPictures(QStringLiteral("PNG_HOME"));
        QObject::connect(button, &TImageButton::MouseDown, [this] { seen.downs << button->PictureName(); });
        QObject::connect(button, &TImageButton::MouseUp, [this] { seen.ups << button->PictureName(); });
        QObject::connect(button, &TImageButton::Clicked, [this] { ++seen.clicks; });
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }

    void Tap(const QPoint &down, const QPoint &up)
    {
        // Static, so one touch device is created and reused by every tap in every test.
        static QPointingDevice *screen = QTest::createTouchDevice();
        // The points are in the button's coordinates because the button is passed as the target.
        QTest::touchEvent(&page, screen).press(0, down, button);
        QTest::touchEvent(&page, screen).release(0, up, button);
        QCoreApplication::processEvents();
    }

    QWidget page;
    TImageButton *button = nullptr;
    Seen seen;
};

TEST_F(ImageButton, AMouseClickShowsEachPictureOnceAndClicksOnce)
{
    EXPECT_EQ(button->PictureName(), QStringLiteral("PNG_HOME_UP"));
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    EXPECT_EQ(seen.downs, QStringList{QStringLiteral("PNG_HOME_DOWN")});
    EXPECT_EQ(seen.ups, QStringList{QStringLiteral("PNG_HOME_UP")});
    EXPECT_EQ(seen.clicks, 1);
    EXPECT_EQ(button->PictureName(), QStringLiteral("PNG_HOME_UP"));
}

TEST_F(ImageButton, ATouchTapShowsEachPictureOnceAndClicksOnce)
{
    // A drift of a couple of pixels between press and release still counts as a tap.
    Tap(QPoint(60, 60), QPoint(62, 61));
    EXPECT_EQ(seen.downs, QStringList{QStringLiteral("PNG_HOME_DOWN")});
    EXPECT_EQ(seen.ups, QStringList{QStringLiteral("PNG_HOME_UP")});
    EXPECT_EQ(seen.clicks, 1);
    EXPECT_FALSE(button->IsPressed());
}

TEST_F(ImageButton, ReleasedAwayFromThePictureItComesBackUpWithoutAClick)
{
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    EXPECT_EQ(button->PictureName(), QStringLiteral("PNG_HOME_DOWN"));
    // x = 200 lies outside the 128-wide button, so the release happens away from it; the touch tap
    // below repeats the same case.
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(200, 60));
    Tap(QPoint(60, 60), QPoint(200, 60));
    EXPECT_EQ(seen.downs.size(), 2);
    EXPECT_EQ(seen.ups.size(), 2);
    EXPECT_EQ(seen.clicks, 0);
    EXPECT_EQ(button->PictureName(), QStringLiteral("PNG_HOME_UP"));
}

TEST_F(ImageButton, TheOtherMouseButtonsDoNothing)
{
    QTest::mouseClick(button, Qt::RightButton, Qt::NoModifier, QPoint(60, 60));
    EXPECT_TRUE(seen.downs.isEmpty());
    EXPECT_EQ(seen.clicks, 0);
}

TEST_F(ImageButton, ThePictureIsDrawnAgainAtTheNewSize)
{
    EXPECT_EQ(button->pixmap().size(), QSize(128, 128));
    button->resize(65, 65);
    // The pixmap follows the new size, and pressing keeps that size.
    EXPECT_EQ(button->pixmap().size(), QSize(65, 65));
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_EQ(button->pixmap().size(), QSize(65, 65));
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
}

} // namespace
