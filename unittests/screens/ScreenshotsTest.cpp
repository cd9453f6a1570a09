// Pictures of the dialogs over a page, for a person to look at. Runs only when
// TORVAN_SHOTS_DIR names a folder: the PNGs go there.
#include "support/RealScreenShot.h"
#include "support/ScreenSizes.h"

#include "screens/TPWCApplicabilityForm.h"
#include "screens/TResetCmdForm.h"
#include "screens/TTrainingModeForm.h"
#include "widgets/Pictures.h"
#include "widgets/TFadeThread.h"
#include "widgets/TKeyGrid.h"
#include "widgets/TNotificationForm.h"
#include "widgets/TNumPadForm.h"
#include "widgets/TPicture.h"
#include "widgets/TPromptForm.h"
#include "widgets/TScroller.h"

#include "core/TextCtrl.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Read from the environment on every call. An empty value makes SetUp skip each test, so no
// picture is written.
QString ShotsDir()
{
    return qEnvironmentVariable("TORVAN_SHOTS_DIR");
}

// Spins the event loop in slices of up to 5 ms until the dialog's fade thread reports Done, so the
// shot shows the dialog fully faded in rather than part way. It gives up after 5000 ms of wall
// time, and it returns at once when the dialog has no fade thread.
void WaitFadedIn(TFadedDialog &dialog)
{
    QElapsedTimer clock;
    clock.start();
    while (dialog.FadeThread() != nullptr && !dialog.FadeThread()->Done && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The page under the dialogs: the main menu's background.
class Page : public QWidget
{
public:
    // The background picture covers the whole page. The logo is 440 by 120, centred across the
    // width at y 30; on a 1280 wide screen its left edge is at (1280 - 440) / 2 = 420.
    explicit Page(const QSize &size)
    {
        resize(size);
        auto *background = new TPicture(QStringLiteral("PNG_MENU_BACKGROUND"), this);
        background->setGeometry(rect());
        auto *logo = new TPicture(QStringLiteral("PNG_LOGO"), this);
        logo->setGeometry((size.width() - 440) / 2, 30, 440, 120);
        // Registered as the main window before any dialog is made, so fade threads started later
        // know which widget the page is.
        TFadeThread::SetMainWindow(this);
    }
    // Clears the registration made in the constructor, so it never names a page that no longer
    // exists.
    ~Page() override { TFadeThread::SetMainWindow(nullptr); }
};

// What the screen shows: the page with its backdrop, the dialog centred on it. On a real
// display also what the window system shows there (name_WxH_screen.png).
void Shoot(const QSize &screen, const QString &name, const std::function<TFadedDialog *()> &make)
{
    Page page(screen);
    page.move(0, 0);
    page.show();
    // The dialog is owned here and, as the later local, is destroyed before the page. The page
    // therefore unregisters itself only after the dialog is gone.
    std::unique_ptr<TFadedDialog> dialog(make());
    dialog->show();
    // Waits for the fade after show(), because the fade thread is only checked once the dialog is
    // visible.
    WaitFadedIn(*dialog);
    // Centres the dialog on the page's on-screen geometry; e.g. a 400 by 300 dialog on a 1280 by
    // 800 page goes to (440, 250).
    dialog->move(page.geometry().center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    const QString screenFile = QStringLiteral("%1/%2_%3x%4_screen.png")
                                   .arg(ShotsDir(), name)
                                   .arg(screen.width())
                                   .arg(screen.height());
    // Taken first, while the dialog sits on top of the page, and saved apart from the composed
    // picture under the name with the _screen suffix.
    EXPECT_TRUE(SaveRealScreen(page.geometry(), screenFile)) << screenFile.toStdString();
    // grab() renders only the page's own widget tree. The dialog is a separate top-level window,
    // so it is grabbed on its own and painted over the page at the same centred point.
    QImage shot = page.grab().toImage();
    {
        // The painter lives in its own block so it has finished with the image before the image is
        // saved.
        QPainter painter(&shot);
        const QPoint at((screen.width() - dialog->width()) / 2, (screen.height() - dialog->height()) / 2);
        painter.drawPixmap(at, dialog->grab());
    }
    const QString file = QStringLiteral("%1/%2_%3x%4.png")
                             .arg(ShotsDir(), name)
                             .arg(screen.width())
                             .arg(screen.height());
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
}

// Parameterised by screen size, so every test runs once per size from ScreenSizes().
class Screenshots : public ::testing::TestWithParam<QSize>
{
protected:
    void SetUp() override
    {
        if (ShotsDir().isEmpty())
            GTEST_SKIP() << "TORVAN_SHOTS_DIR not set";
        // mkpath creates missing parent folders as well, and succeeds if the folder already
        // exists.
        QDir().mkpath(ShotsDir());
        // The texts are kept by the fixture for its whole life, so forms built in lambdas that
        // capture this can use them for as long as they are shown.
        texts.LoadFile(QStringLiteral("Languages/English.xml"));
    }
    TextCtrl texts;
};

TEST_P(Screenshots, Dialogs)
{
    const QSize screen = GetParam();
    // Each Shoot makes a fresh page and a fresh dialog, so one shot never carries state into the
    // next.
    Shoot(screen, QStringLiteral("prompt"), [] {
        auto *prompt = new TPromptForm(nullptr, 2);
        prompt->ShowPrompt(QStringLiteral("Do you want to stop the test? The results so far are kept and can "
                                          "be analysed."));
        return prompt;
    });
    Shoot(screen, QStringLiteral("notification"), [] {
        auto *note = new TNotificationForm(nullptr);
        note->ShowNotification(QStringLiteral("The maximal heart rate must lie between 100 and 230 bpm."));
        return note;
    });
    Shoot(screen, QStringLiteral("numpad"), [] {
        auto *pad = new TNumPadForm(nullptr);
        pad->HeaderLabel()->setText(QStringLiteral("Pedal rate"));
        pad->SetValue(60);
        return pad;
    });
    Shoot(screen, QStringLiteral("trainingmode"), [this] { return new TTrainingModeForm(nullptr, texts); });
    Shoot(screen, QStringLiteral("pwcquestions"), [this] { return new TPWCApplicabilityForm(nullptr, texts); });
    Shoot(screen, QStringLiteral("controlmode"), [] { return new TResetCmdForm(nullptr, nullptr); });
}

TEST_P(Screenshots, KeyGridScrollerAndPictures)
{
    const QSize screen = GetParam();
    Page page(screen);
    auto *grid = new TKeyGrid(&page);
    grid->setGeometry(20, 170, 757, 250);
    auto *list = new QListWidget(&page);
    list->setGeometry(820, 170, 300, 339);
    for (int i = 0; i < 30; ++i)
        list->addItem(QStringLiteral("Person %1").arg(i + 1));
    auto *panel = new QWidget(&page);
    panel->setGeometry(1124, 170, 34, 341);
    auto *scroller = new TScroller(panel);
    // A maximum of 29 matches the 30 list rows, counted from 0. Position 12 puts the nub part way
    // down so its picture shows.
    scroller->SetMaximum(29);
    scroller->SetPosition(12);
    int x = 20;
    int y = 440;
    // Lays the pictures out in rows from the left, 8 px apart, each capped at 128 by 128.
    // Backgrounds are left out because they would cover the page. The scroller track is forced to
    // 6 by 128. A picture that would pass the 20 px right margin starts a new row 136 px lower
    // (128 plus 8).
    for (const QString &name : Pictures::Names()) {
        if (name.contains(QLatin1String("BACKGROUND")))
            continue;
        QSize size = Pictures::NaturalSize(name).boundedTo(QSize(128, 128));
        if (name == QLatin1String("PNG_SCROLLER_TRACK"))
            size = QSize(6, 128);
        if (x + size.width() > screen.width() - 20) {
            x = 20;
            y += 136;
        }
        auto *picture = new TPicture(name, &page);
        picture->setGeometry(x, y, size.width(), size.height());
        x += size.width() + 8;
    }
    // Shown only after every child exists, so the grab includes all of them.
    page.show();
    const QString file = QStringLiteral("%1/keygrid_scroller_pictures_%2x%3.png")
                             .arg(ShotsDir())
                             .arg(screen.width())
                             .arg(screen.height());
    EXPECT_TRUE(page.grab().save(file));
}

// One instance per size from ScreenSizes(), each named by ScreenSizeName.
INSTANTIATE_TEST_SUITE_P(Sizes, Screenshots, ScreenSizes(), ScreenSizeName);

} // namespace
