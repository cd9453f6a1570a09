// Pictures of the settings dialog, the password dialog and the folder browser, for a
// person to look at. Runs only when TORVAN_SHOTS_DIR names a folder: the PNGs go there.
#include "ModalScript.h"
#include "support/RealScreenShot.h"
#include "support/ScreenSizes.h"
#include "support/TempDir.h"

#include "core/CKytSettings.h"
#include "core/TextCtrl.h"
#include "database/CKytDatabase_SQLite.h"
#include "datamanager/CKytBDataManager.h"
#include "screens/CKytBSettingsCtrl.h"
#include "screens/TDirectorySelectionForm.h"
#include "screens/TEnterPasswordForm.h"
#include "screens/TSettingsForm.h"
#include "widgets/TFadeThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString ShotsDir()
{
    // Empty when the variable is unset, which SetUp uses to skip the test.
    return qEnvironmentVariable("TORVAN_SHOTS_DIR");
}

QString ShotFile(const QString &name, const QSize &screen)
{
    // For example, "settings" on a 1280 x 800 screen gives settings_1280x800.png in the shots
    // folder.
    return QStringLiteral("%1/%2_%3x%4.png").arg(ShotsDir(), name).arg(screen.width()).arg(screen.height());
}

// The screen: a dimmed page under the dialog, the dialog centred on it. On a real display
// also what the window system shows there (name_WxH_screen.png).
void SaveOverScreen(QWidget &dialog, const QSize &screen, const QString &name)
{
    // Centres the dialog: a 400 x 300 dialog on a 1280 x 800 screen goes to (440, 250).
    dialog.move((screen.width() - dialog.width()) / 2, (screen.height() - dialog.height()) / 2);
    const QString screenFile = ShotFile(name, screen).replace(QLatin1String(".png"), QLatin1String("_screen.png"));
    EXPECT_TRUE(SaveRealScreen(QRect(QPoint(0, 0), screen), screenFile)) << screenFile.toStdString();

    // The composed picture is a blue page under a black layer at alpha 128, which halves its
    // brightness, with the dialog's own rendering drawn at the same centred spot.
    QImage shot(screen, QImage::Format_ARGB32);
    shot.fill(QColor(0x1F, 0x4E, 0x8C));
    QPainter painter(&shot);
    painter.fillRect(shot.rect(), QColor(0, 0, 0, 128));
    painter.drawPixmap((screen.width() - dialog.width()) / 2, (screen.height() - dialog.height()) / 2, dialog.grab());
    painter.end();
    EXPECT_TRUE(shot.save(ShotFile(name, screen)));
}

class SettingsScreenshots : public ::testing::TestWithParam<QSize>
{
protected:
    void SetUp() override
    {
        if (ShotsDir().isEmpty())
            GTEST_SKIP() << "TORVAN_SHOTS_DIR not set";
        QDir().mkpath(ShotsDir());
        // A relative path, so the run needs a working directory that holds the Languages folder.
        ASSERT_TRUE(TextCtrl::Instance().LoadFile(QStringLiteral("Languages/English.xml")));
        CKytSettings::Instance() = CKytSettings();
    }
    void TearDown() override { CKytSettings::Instance() = CKytSettings(); }

    TempDir m_dir;
};

TEST_P(SettingsScreenshots, SettingsPasswordAndBrowser)
{
    const QSize screen = GetParam();
    CKytBDataManager manager;
    // A real SQLite database in a KytDB30 folder gives the data manager a database attached while
    // the dialogs are shown.
    auto db = std::make_unique<CKytDatabase_SQLite>("Kyt Database v.3.0");
    ASSERT_TRUE(QDir(m_dir.Path()).mkpath("KytDB30"));
    ASSERT_TRUE(db->Open(m_dir.File("KytDB30/kyt.s3db").toStdString()));
    manager.AttachDatabase(std::move(db));

    {
        CKytBSettingsCtrl ctrl(m_dir.File("Settings.ini"), &manager);
        // Resolution 0 for a 1024-wide screen and 1 otherwise, so the form's size matches the
        // screen it is checked against.
        CKytSettings::Instance().Resolution = screen.width() == 1024 ? 0 : 1;
        CKytSettings::Instance().SetSerialPort(QStringLiteral("COM3"));
        ctrl.SetLanguageFolder(QStringLiteral("Languages"));
        WhenModal<TSettingsForm>([&](TSettingsForm *f) {
            EXPECT_EQ(f->size(), screen);
            EXPECT_TRUE(f->grab().save(ShotFile(QStringLiteral("settings"), screen)));
            QTest::mouseClick(f->SerialSearchButton, Qt::LeftButton);
            // The timer is stopped after the click so the second picture shows the searching state
            // without any poll running.
            f->SerialConnectionTimer->stop();
            EXPECT_TRUE(f->grab().save(ShotFile(QStringLiteral("settings_searching"), screen)));
            f->reject();
        });
        ctrl.ShowSettingsDialog();
    }

    TEnterPasswordForm password;
    password.show();
    QTest::keyClicks(password.PassEdit, QStringLiteral("secret"));
    QElapsedTimer clock;
    clock.start();
    // Waits up to 5 seconds, processing events in slices of at most 5 ms, so the picture shows the
    // end of the fade.
    while (password.FadeThread() && !password.FadeThread()->Done && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    SaveOverScreen(password, screen, QStringLiteral("password"));
    password.done(TEnterPasswordForm::ResultCancel);

    // A long folder name and an upper-case .S3DB file give the browser entries of both kinds to
    // show. Opening the file for writing creates it empty.
    ASSERT_TRUE(QDir(m_dir.Path()).mkpath("KytDB30/Archive 2019 with a long folder name"));
    QFile(m_dir.File("KytDB30/old.S3DB")).open(QIODevice::WriteOnly);
    TDirectorySelectionForm browser;
    browser.SetFolder(m_dir.File("KytDB30"));
    browser.show();
    SaveOverScreen(browser, screen, QStringLiteral("browser"));
}

// One run for each size from ScreenSizes, named by ScreenSizeName.
INSTANTIATE_TEST_SUITE_P(Sizes, SettingsScreenshots, ScreenSizes(), ScreenSizeName);

} // namespace
