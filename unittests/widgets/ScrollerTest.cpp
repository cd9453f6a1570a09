/*
 * Tests TScroller, a vertical bar whose 89-pixel nub is dragged by mouse or finger along a track
 * (339 pixels as built), mapping the nub's top onto positions 0 to Maximum and reporting each move
 * through the handler given to SetOnScroll. SetPosition maps the other way and calls no handler;
 * both keep the nub on the track when the position is out of range, the maximum is 0 or the track
 * is no longer than the nub. The last tests cover TKeyGrid, whose keys type into the focused
 * field, or into a target set on it, without taking focus themselves.
 */
#include "core/CKytTouchCtrl.h"
#include "widgets/TKeyGrid.h"
#include "widgets/TScroller.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointingDevice>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

struct DragCase
{
    int track; // 0: as built (339)
    // Largest position; 0 means there is nothing to scroll.
    int maximum;
    // Pointer y the drag ends at, in scroller coordinates.
    int y;
    // Position the single report must carry.
    int position;
    // Nub top expected after the release.
    int nubTop;
};

// Nub 89 high: its middle follows the pointer, top = y - 44, clamped to 0 .. track - 89.
const DragCase DragCases[] = {
    {0, 10, 44, 0, 0},      {0, 10, -50, 0, 0},      {0, 10, 169, 5, 125}, {0, 10, 100, 2, 56},
    {0, 10, 294, 10, 250},  {0, 10, 900, 10, 250},   {0, 3, 200, 1, 156},  {400, 20, 200, 10, 156},
    {0, 0, 200, 0, 156},    // nothing to scroll: always 0
    {89, 10, 60, 0, 0},     // track as long as the nub
    {50, 10, 30, 0, 0},     // track shorter than the nub
};

// Prints only a case's inputs, not its expected values.
void PrintTo(const DragCase &c, std::ostream *os)
{
    *os << "track " << c.track << ", max " << c.maximum << ", y " << c.y;
}

class Scroller : public ::testing::TestWithParam<DragCase>
{
protected:
    // The 40 by 500 panel is taller than every track height used here, up to 420, and owns the
    // scroller.
    void SetUp() override
    {
        panel.resize(40, 500);
        scroller = new TScroller(&panel);
        scroller->SetOnScroll([this](int p) { reported.push_back(p); });
        panel.show();
    }

    // Press, one move and release: the press must land on the nub for a drag to start, and only
    // the move reports.
    void Drag(int fromY, int toY)
    {
        QTest::mousePress(scroller, Qt::LeftButton, Qt::NoModifier, QPoint(16, fromY));
        QTest::mouseMove(scroller, QPoint(16, toY));
        QTest::mouseRelease(scroller, Qt::LeftButton, Qt::NoModifier, QPoint(16, toY));
    }

    QWidget panel;
    TScroller *scroller = nullptr;
    std::vector<int> reported;
};

TEST_P(Scroller, DraggingReportsThePositionAndKeepsTheNubOnTheTrack)
{
    const DragCase &c = GetParam();
    if (c.track != 0)
        scroller->SetTrackHeight(c.track);
    scroller->SetMaximum(c.maximum);
    // Pressing 10 pixels below the nub's top lands on the nub whatever the track height.
    Drag(scroller->NubTop() + 10, c.y);
    ASSERT_EQ(reported.size(), 1u);
    // For track 339 and maximum 10, y 169 puts the nub top at 169 - 44 = 125 of a travel of 339 -
    // 89 = 250, so position 125 * 10 / 250 = 5; with maximum 3, top 156 gives 1.87 and the case
    // expects 1, so the position is rounded down.
    EXPECT_EQ(reported[0], c.position);
    EXPECT_EQ(scroller->NubTop(), c.nubTop);
    EXPECT_FALSE(scroller->IsDragging());
}

INSTANTIATE_TEST_SUITE_P(Table, Scroller, ::testing::ValuesIn(DragCases));

TEST_F(Scroller, SetPositionIsTheInverseOfDraggingAndCallsNoHandler)
{
    ASSERT_EQ(scroller->Maximum(), TScroller::DefaultMaximum);
    ASSERT_EQ(scroller->size(), QSize(32, 339));
    for (int p = 0; p <= 10; ++p) {
        scroller->SetPosition(p);
        // Each step moves the nub 25 pixels, the 250-pixel travel split evenly over positions 0 to
        // 10.
        EXPECT_EQ(scroller->NubTop(), p * 25) << p;
    }
    EXPECT_TRUE(reported.empty());
    for (int p = 0; p <= 10; ++p) {
        reported.clear();
        scroller->SetPosition(0);
        // Dropping the nub's middle where SetPosition(p) puts its top gives back p, starting from
        // 0 each time.
        Drag(10, p * 25 + TScroller::NubHeight / 2);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0], p);
    }
}

TEST_F(Scroller, SetPositionOutsideTheRangeAndWithNothingToScrollKeepsTheNubOnTheTrack)
{
    // Out-of-range positions clamp to the ends: 50 puts the nub at the bottom, 250, and -3 at the
    // top.
    scroller->SetPosition(50);
    EXPECT_EQ(scroller->NubTop(), 250);
    scroller->SetPosition(-3);
    EXPECT_EQ(scroller->NubTop(), 0);
    scroller->SetPosition(4);
    // With maximum 0 any position leaves the nub at the top, and a 60-pixel track, shorter than
    // the nub, leaves no travel, so the nub stays at 0.
    scroller->SetMaximum(0);
    scroller->SetPosition(4);
    EXPECT_EQ(scroller->NubTop(), 0);
    scroller->SetMaximum(10);
    scroller->SetTrackHeight(60);
    scroller->SetPosition(4);
    EXPECT_EQ(scroller->NubTop(), 0);
}

TEST_F(Scroller, TrackHeightChangesTrackAndScrollerButNotForZero)
{
    scroller->SetTrackHeight(420);
    EXPECT_EQ(scroller->height(), 420);
    EXPECT_EQ(scroller->TrackHeight(), 420);
    // Zero and negative heights are ignored, keeping 420.
    scroller->SetTrackHeight(0);
    scroller->SetTrackHeight(-7);
    EXPECT_EQ(scroller->height(), 420);
}

TEST_F(Scroller, EveryMoveReportsAlsoAnUnchangedPositionAndAPressOffTheNubDoesNotDrag)
{
    // The nub starts at 0, so a press at 20 is on it; the moves give tops 16 and 17, both under
    // one step of 25, so each reports 0 and the second is reported though nothing changed.
    QTest::mousePress(scroller, Qt::LeftButton, Qt::NoModifier, QPoint(16, 20));
    QTest::mouseMove(scroller, QPoint(16, 60));
    QTest::mouseMove(scroller, QPoint(16, 61));
    QTest::mouseRelease(scroller, Qt::LeftButton, Qt::NoModifier, QPoint(16, 61));
    EXPECT_EQ(reported, (std::vector<int>{0, 0}));

    reported.clear();
    QTest::mousePress(scroller, Qt::LeftButton, Qt::NoModifier, QPoint(16, 300)); // on the track
    QTest::mouseMove(scroller, QPoint(16, 200));
    QTest::mouseRelease(scroller, Qt::LeftButton, Qt::NoModifier, QPoint(16, 200));
    // A press below the nub starts no drag, so the move reports nothing.
    EXPECT_TRUE(reported.empty());
}

TEST_F(Scroller, AFingerDragsTheNubAsTheMouseDoes)
{
    CKytTouchCtrl::Instance().RegisterWindow(&panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // Static, so one touch device serves every run of this test in the process.
    static QPointingDevice *screen = QTest::createTouchDevice();
    // Touch points go to the panel, not the scroller, so they are offset by the scroller's place
    // inside it.
    const QPoint origin = scroller->pos();
    QTest::touchEvent(&panel, screen).press(0, origin + QPoint(16, 20));
    QTest::touchEvent(&panel, screen).move(0, origin + QPoint(16, 169));
    QTest::touchEvent(&panel, screen).release(0, origin + QPoint(16, 169));
    // Lets events queued by the touch handling be delivered before the checks.
    QCoreApplication::processEvents();
    ASSERT_FALSE(reported.empty());
    // Ending the finger at 169 gives the same 5 and nub top 125 as the mouse case with that y.
    EXPECT_EQ(reported.back(), 5);
    EXPECT_EQ(scroller->NubTop(), 125);
    EXPECT_FALSE(scroller->IsDragging());
}

// ---- key grid ----

TEST(KeyGrid, KeysTypeIntoTheFocusedFieldShiftActsOnceEnterSubmits)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit(&window);
    auto *grid = new TKeyGrid(&window);
    layout->addWidget(edit);
    layout->addWidget(grid);
    window.resize(757, 300);
    window.show();
    // Keys type into the focused widget, so the window must be active and the line edit focused
    // first.
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy submitted(edit, &QLineEdit::returnPressed);

    // Shift capitalises only the next key: Shift P gives P but W gives w, Shift 1 gives !,
    // Backspace removes the x after the space, and the apostrophe ends the text as "Pw1! '".
    for (const char *key : {"KeyShift", "KeyP", "KeyW", "Key1", "KeyShift", "Key1", "KeySpace", "KeyX",
                            "KeyBackspace", "KeyApostrophe"}) {
        QPushButton *button = grid->Key(QLatin1String(key));
        ASSERT_NE(button, nullptr) << key;
        // Keys never take focus, so the line edit keeps it while they are clicked.
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << key;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_EQ(edit->text(), QStringLiteral("Pw1! '"));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_FALSE(grid->IsShifted());
    QTest::mouseClick(grid->Key(QStringLiteral("KeyEnter")), Qt::LeftButton);
    EXPECT_EQ(submitted.count(), 1);
}

TEST(KeyGrid, ASetTargetGetsTheKeysWithoutFocus)
{
    QLineEdit target;
    TKeyGrid grid;
    // With a target set, keys reach it even though it is neither shown nor focused.
    grid.SetTarget(&target);
    QTest::mouseClick(grid.Key(QStringLiteral("KeyA")), Qt::LeftButton);
    QTest::mouseClick(grid.Key(QStringLiteral("Key7")), Qt::LeftButton);
    EXPECT_EQ(target.text(), QStringLiteral("a7"));
}

} // namespace
