/*
 * Checks that CKytTouchCtrl, shared or built separately, marks a registered widget as accepting
 * touch events only when touch support is available. Child widgets are left alone, since their
 * touches reach the panel, and a null window is ignored. Unloading the library keeps the
 * availability that was decided at construction.
 */
#include "core/CKytTouchCtrl.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

TEST(CKytTouchCtrl, RegisteredWindowsAcceptTouchEvents)
{
    CKytTouchCtrl &touch = CKytTouchCtrl::Instance();
    EXPECT_EQ(&touch, &CKytTouchCtrl::Instance());
    ASSERT_TRUE(touch.IsAvailable());

    QWidget panel;
    QLabel image(&panel);
    touch.RegisterWindow(&panel, 0);
    touch.RegisterWindow(nullptr, 0);
    EXPECT_TRUE(panel.testAttribute(Qt::WA_AcceptTouchEvents));
    EXPECT_FALSE(image.testAttribute(Qt::WA_AcceptTouchEvents)) << "touches on children reach the panel";
}

TEST(CKytTouchCtrl, WithoutTouchSupportRegistrationDoesNothing)
{
    CKytTouchCtrl none(false);
    EXPECT_FALSE(none.IsAvailable());
    QWidget panel;
    none.RegisterWindow(&panel, 0);
    EXPECT_FALSE(panel.testAttribute(Qt::WA_AcceptTouchEvents));
}

TEST(CKytTouchCtrl, UnloadKeepsTheDecisionMadeAtConstruction)
{
    CKytTouchCtrl own;
    ASSERT_TRUE(own.IsLoaded());
    own.UnloadLibrary();
    // A second unload is harmless.
    own.UnloadLibrary();
    EXPECT_FALSE(own.IsLoaded());
    EXPECT_TRUE(own.IsAvailable());
    QWidget panel;
    own.RegisterWindow(&panel, 0);
    EXPECT_TRUE(panel.testAttribute(Qt::WA_AcceptTouchEvents));
}
