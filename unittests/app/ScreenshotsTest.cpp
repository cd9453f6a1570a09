// Pictures of the splash and the main menu for a person to look at. Runs only when
// TORVAN_SHOTS_DIR names a folder: the PNGs go there.
#include "StartupFixture.h"

#include "SimulatedErgometers.h"
#include "core/CKytSettings.h"
#include "screens/CMainCtrl.h"
#include "screens/TMainForm.h"
#include "screens/TMainMenuForm.h"
#include "screens/TSplashForm.h"
#include "widgets/TFadeThread.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>

namespace {

class Screenshots : public StartupFixture, public ::testing::WithParamInterface<int>
{
};

} // namespace

TEST_P(Screenshots, SplashAndMenu)
{
    const QString dir = qEnvironmentVariable("TORVAN_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TORVAN_SHOTS_DIR not set";
    QDir().mkpath(dir);
    const int resolution = GetParam();
    const QString size = resolution == 0 ? QStringLiteral("1024x768") : QStringLiteral("1280x800");
    CKytSettings::Instance().Resolution = resolution;
    SimulatedErgometers ergometers;
    ergometers.Add("COM3");
    Start();
    // The splash once the search has found the ergometer, before the database result.
    ASSERT_TRUE(ProcessUntil([&] {
        auto *label = Splash() ? Splash()->findChild<QLabel *>(QStringLiteral("ConnectionLabel")) : nullptr;
        return label && label->text().endsWith(QStringLiteral(" OK"));
    }));
    m_form->grab().save(dir + QStringLiteral("/splash-%1.png").arg(size));
    ASSERT_TRUE(WaitForMenu());
    ASSERT_TRUE(ProcessUntil([&] {
        return Menu()->HeadLabel()->text() == QStringLiteral("QX9") && Menu()->FadeThread()->Done;
    }));
    m_form->grab().save(dir + QStringLiteral("/menu-%1.png").arg(size));
    SystemClose();
}

INSTANTIATE_TEST_SUITE_P(Resolutions, Screenshots, ::testing::Values(0, 1));
