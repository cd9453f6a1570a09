/*
 * Builds the main menu page and runs its ergometer polling. A one-second timer resumes the port
 * search thread and hands each tick to the main controller; pressing a function button stops that
 * polling before control passes to the controller, and only Settings restarts it afterwards.
 * Layout is recomputed on every resize, centring the three buttons with their info labels below.
 * Shutdown sets a flag that every later tick, show and hide checks, so nothing restarts after it.
 */
#include "screens/TMainMenuForm.h"

#include "core/CKytConsoleLogger.h"
#include "core/CKytSettings.h"
#include "core/UiFonts.h"
#include "ergometer/AdvancedComSearchThread.h"
#include "screens/CMainCtrl.h"
#include "widgets/Pictures.h"
#include "widgets/TFadeThread.h"
#include "widgets/TImageButton.h"
#include "widgets/TPicture.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QShowEvent>
#include <QToolButton>

namespace {

constexpr int kButtonWidth = 321;
constexpr int kButtonHeight = 225;
constexpr int kLowResButtonWidth = 300;
constexpr int kButtonGap = 50;
constexpr int kButtonTop = 300;
// Info labels start 12 px below the buttons: 300 + 225 + 12 = 537.
constexpr int kInfoTop = kButtonTop + kButtonHeight + 12;
constexpr int kInfoHeight = 110;

QFont MenuFont(int pixelSize, bool bold)
{
    return UiFonts::Calibri(pixelSize, bold);
}

QLabel *MakeLabel(QWidget *parent, const char *name, int pixelSize, bool bold, Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Plain text, so a caption containing tags is shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    label->setWordWrap(true);
    label->setFont(MenuFont(pixelSize, bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x1F, 0x3A, 0x5F));
    label->setPalette(palette);
    return label;
}

QToolButton *MakeButton(QWidget *parent, const char *name, const QString &caption, const char *picture)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(120, 120));
    button->setIcon(QIcon(Pictures::Get(QLatin1String(picture), QSize(120, 120))));
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(MenuFont(30, true));
    button->resize(kButtonWidth, kButtonHeight);
    button->setStyleSheet(QStringLiteral(
        "QToolButton { color: #1F3A5F; background-color: white; border: 4px solid #1F6FB2; border-radius: 18px; }"
        "QToolButton:pressed { background-color: #D6E3F4; }"));
    return button;
}

} // namespace

QStringList TMainMenuForm::DefaultArguments()
{
    // QCoreApplication::arguments() needs an application object; without one the list is empty and
    // the debug switch stays off.
    return QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
}

bool TMainMenuForm::HasDebugSwitch(const QStringList &arguments)
{
    // Case-sensitive whole-argument match: "-Debug" or "--debug" does not count.
    return arguments.contains(QStringLiteral("-debug"), Qt::CaseSensitive);
}

TMainMenuForm::TMainMenuForm(QWidget *owner, CMainCtrl *mainCtrl, const QStringList &arguments)
    : QWidget(owner)
    , m_mainCtrl(mainCtrl)
{
    setObjectName(QStringLiteral("MainMenuForm"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    resize(1280, 806);

    m_background = new TPicture(QStringLiteral("PNG_MENU_BACKGROUND"), this);
    m_background->setObjectName(QStringLiteral("BackgroundImage"));
    m_logo = new TPicture(QStringLiteral("PNG_LOGO"), this);
    m_logo->setObjectName(QStringLiteral("MainLogo"));
    m_logo->resize(440, 120);

    m_closeImage = new TImageButton(this);
    m_closeImage->setObjectName(QStringLiteral("CloseImage"));
    m_closeImage->resize(65, 65);
    m_closeImage->SetPictures(QStringLiteral("PNG_SHUTDOWN"));
    connect(m_closeImage, &TImageButton::MouseDown, this, &TMainMenuForm::CloseImageMouseDown);
    connect(m_closeImage, &TImageButton::MouseUp, this, &TMainMenuForm::CloseImageMouseUp);
    connect(m_closeImage, &TImageButton::Clicked, this, &TMainMenuForm::CloseImageClick);

    m_head = MakeLabel(this, "HeadLabel", 48, true, Qt::AlignCenter);
    // The heading stays on one 70 px line, unlike the other labels made here.
    m_head->setWordWrap(false);
    // A press and release on the heading swap the shutdown picture (see eventFilter); no click or
    // quit follows from it.
    m_head->installEventFilter(this);
    m_function = MakeLabel(this, "FunctionLabel", 26, false, Qt::AlignCenter);

    m_aerobic = MakeButton(this, "AerobicTestBitBtn", QStringLiteral("AEROBIC TEST"), "PNG_MENU_AEROBICTEST");
    m_training = MakeButton(this, "TrainingBitBtn", QStringLiteral("TRAINING"), "PNG_MENU_TRAINING");
    m_settings = MakeButton(this, "SettingsBitBtn", QStringLiteral("SETTINGS"), "PNG_MENU_SETTINGS");
    connect(m_aerobic, &QToolButton::clicked, this, &TMainMenuForm::AerobicTestBitBtnClick);
    connect(m_training, &QToolButton::clicked, this, &TMainMenuForm::TrainingBitBtnClick);
    connect(m_settings, &QToolButton::clicked, this, &TMainMenuForm::SettingsBitBtnClick);
    m_aerobicInfo = MakeLabel(this, "AerobicTestInfoLabel", 20, false, Qt::AlignHCenter | Qt::AlignTop);
    m_quickInfo = MakeLabel(this, "QuickTestInfoLabel", 20, false, Qt::AlignHCenter | Qt::AlignTop);
    m_settingsInfo = MakeLabel(this, "SettingsInfoLabel", 20, false, Qt::AlignHCenter | Qt::AlignTop);
    for (QLabel *info : {m_aerobicInfo, m_quickInfo, m_settingsInfo})
        info->resize(kButtonWidth, kInfoHeight);

    m_connectionTimer.setInterval(1000);
    connect(&m_connectionTimer, &QTimer::timeout, this, &TMainMenuForm::ConnectionTimerTimer);

    m_fade = std::make_unique<TFadeThread>(true, 1, this);
    m_searchThread = std::make_unique<AdvancedComSearchThread>(false);
    if (HasDebugSwitch(arguments))
        CKytConsoleLogger::Instance().Enable();
    FormResize();
}

TMainMenuForm::~TMainMenuForm()
{
    // Stops the timer and the search thread before the members are destroyed; when Shutdown has
    // already run, a second call finds nothing left to stop.
    Shutdown();
}

void TMainMenuForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only shows made by the program count; a spontaneous show from the window system neither
    // fades in nor restarts polling.
    if (!event->spontaneous())
        FormShow();
}

void TMainMenuForm::FormShow()
{
    if (m_shutDown)
        return;
    if (m_fade)
        m_fade->FadeIn();
    StartConnectionPolling();
}

void TMainMenuForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Hiding fades out but leaves the polling timer running; StopConnectionPolling is what stops
    // it.
    if (m_fade && !m_shutDown && !event->spontaneous())
        m_fade->FadeOut();
}

void TMainMenuForm::StartConnectionPolling()
{
    if (!m_shutDown)
        m_connectionTimer.start();
}

void TMainMenuForm::StopConnectionPolling()
{
    m_connectionTimer.stop();
    if (m_searchThread)
        m_searchThread->Pause();
}

void TMainMenuForm::ConnectionTimerTimer()
{
    if (m_shutDown)
        return;
    // With no search thread, this tick only creates one; the controller is called again from the
    // next tick.
    if (!m_searchThread) {
        m_searchThread = std::make_unique<AdvancedComSearchThread>(false);
        return;
    }
    if (m_searchThread->IsPaused())
        m_searchThread->Resume();
    m_mainCtrl->OnConnectionTimer();
}

void TMainMenuForm::AerobicTestBitBtnClick()
{
    StopConnectionPolling();
    // Polling stays stopped once the test starts; it resumes only when StartConnectionPolling is
    // called again.
    m_mainCtrl->StartAerobicTest();
}

void TMainMenuForm::TrainingBitBtnClick()
{
    StopConnectionPolling();
    m_mainCtrl->StartTraining();
}

void TMainMenuForm::SettingsBitBtnClick()
{
    StopConnectionPolling();
    // Polling resumes as soon as ShowSettings returns.
    m_mainCtrl->ShowSettings();
    StartConnectionPolling();
}

void TMainMenuForm::CloseImageClick()
{
    m_mainCtrl->RequestQuit();
}

void TMainMenuForm::CloseImageMouseDown()
{
    // The pressed picture stays until MouseUp restores the normal one, whether or not the release
    // lands on the button.
    m_closeImage->LoadPicture(QStringLiteral("PNG_SHUTDOWN_DOWN"));
}

void TMainMenuForm::CloseImageMouseUp()
{
    m_closeImage->SetPictures(QStringLiteral("PNG_SHUTDOWN"));
}

bool TMainMenuForm::eventFilter(QObject *watched, QEvent *event)
{
    // Both branches fall through to QWidget::eventFilter, so the heading still receives its
    // events.
    if (watched == m_head && event->type() == QEvent::MouseButtonPress)
        CloseImageMouseDown();
    else if (watched == m_head && event->type() == QEvent::MouseButtonRelease)
        CloseImageMouseUp();
    return QWidget::eventFilter(watched, event);
}

void TMainMenuForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TMainMenuForm::FormResize()
{
    const int w = width();
    m_background->setGeometry(rect());
    m_closeImage->move(w - m_closeImage->width() - 20, 20);
    m_head->setGeometry(100, 150, w - 200, 70);
    m_function->setGeometry(40, 235, w - 80, 44);
    // At Resolution 0 the buttons and info labels narrow to 300 px; the moves below set every x
    // again, so only the narrower width lasts.
    if (CKytSettings::Instance().Resolution == 0) {
        const int lefts[3] = {35, 365, 695};
        QWidget *buttons[3] = {m_aerobic, m_training, m_settings};
        QWidget *infos[3] = {m_aerobicInfo, m_quickInfo, m_settingsInfo};
        for (int i = 0; i < 3; ++i) {
            buttons[i]->setGeometry(lefts[i], buttons[i]->y(), kLowResButtonWidth, buttons[i]->height());
            infos[i]->setGeometry(lefts[i], infos[i]->y(), kLowResButtonWidth, infos[i]->height());
        }
    }
    m_logo->move((w - m_logo->width()) / 2, 30);
    for (QWidget *button : {static_cast<QWidget *>(m_aerobic), static_cast<QWidget *>(m_training),
                            static_cast<QWidget *>(m_settings)})
        button->move(button->x(), kButtonTop);
    for (QLabel *info : {m_aerobicInfo, m_quickInfo, m_settingsInfo})
        info->move(info->x(), kInfoTop);
    // The middle button is centred and the outer two sit kButtonGap from it; e.g. at width 1280
    // with 321 px buttons: training at 479, aerobic at 479 - 321 - 50 = 108, settings at 479 + 321
    // + 50 = 850.
    m_training->move((w - m_training->width()) / 2, kButtonTop);
    m_quickInfo->move(m_training->x(), kInfoTop);
    m_aerobic->move(m_training->x() - m_aerobic->width() - kButtonGap, kButtonTop);
    m_aerobicInfo->move(m_aerobic->x(), kInfoTop);
    m_settings->move(m_training->x() + m_settings->width() + kButtonGap, kButtonTop);
    m_settingsInfo->move(m_settings->x(), kInfoTop);
}

void TMainMenuForm::Shutdown()
{
    // The flag is set first, so any tick, show or hide during the teardown does nothing.
    m_shutDown = true;
    m_connectionTimer.stop();
    if (m_searchThread) {
        m_searchThread->Stop();
        m_searchThread.reset();
    }
    // Dropped without fading out; hideEvent skips the fade once the flag is set.
    m_fade.reset();
}
