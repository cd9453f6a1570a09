/*
 * Shows the start page and, on its first show, starts two jobs side by side. A one-shot 1 s timer
 * asks the main controller to open the database, while a ComSearchThread is polled every 500 ms
 * until it reports a model. ShowDatabaseResult appends OK or Failed to the database line and
 * starts a 500 ms timer. FinishDatabaseResult then marks the page ready and calls FormClick
 * itself, which stops the search and shows screen 1. Until then clicks are ignored. Shutdown sets
 * a flag that blocks the show, result and click paths, and the destructor runs it too.
 */
#include "screens/TSplashForm.h"

#include "core/CKytConsoleLogger.h"
#include "core/CKytSettings.h"
#include "core/TextCtrl.h"
#include "core/UiFonts.h"
#include "ergometer/ComSearchThread.h"
#include "screens/CMainCtrl.h"
#include "widgets/TPicture.h"

#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QShowEvent>

namespace {

// Each label is centred plain text in UiFonts' Calibri at the given pixel size, with a fixed
// dark-blue text colour set through its palette.
QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text, int pixelSize, bool bold)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    // Every tap on the page is the page's.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFont(UiFonts::Calibri(pixelSize, bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x1F, 0x3A, 0x5F));
    label->setPalette(palette);
    return label;
}

// Looks the key up under the "SplashForm" section of the text table.
QString SplashText(const char *key)
{
    return TextCtrl::Instance().GetText(QStringLiteral("SplashForm"), QString::fromLatin1(key));
}

} // namespace

TSplashForm::TSplashForm(QWidget *owner, CMainCtrl *mainCtrl)
    : QWidget(owner)
    , m_mainCtrl(mainCtrl)
{
    setObjectName(QStringLiteral("SplashForm"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // The page asks for 1280×800 whatever the resolution setting. Only a setting of 2 changes it,
    // by maximizing.
    resize(1280, 800);
    if (CKytSettings::Instance().Resolution == 2)
        setWindowState(windowState() | Qt::WindowMaximized);

    // The background also lets presses through, so every click reaches mousePressEvent.
    m_background = new TPicture(QStringLiteral("PNG_SPLASH_BACKGROUND"), this);
    m_background->setObjectName(QStringLiteral("BackgroundImage"));
    m_background->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title = MakeLabel(this, "TitleLabel", QStringLiteral("Torvan Touch"), 72, true);
    m_database = MakeLabel(this, "DatabaseLabel", QStringLiteral("Database connection..."), 30, false);
    m_connection = MakeLabel(this, "ConnectionLabel", QStringLiteral("Looking for ergometer..."), 30, false);
    m_key = MakeLabel(this, "KeyLabel", QStringLiteral("Touch anywhere on the screen to start."), 30, true);
    m_key->hide();

    const TextCtrl &texts = TextCtrl::Instance();
    for (QLabel *label : {m_database, m_key, m_title, m_connection})
        texts.TranslateControl(QStringLiteral("SplashForm"), label);

    // The timers: the label timer repeats for the blink, the load timer fires once after 1 s, the
    // connection timer polls every 500 ms, and the result timer fires once after 500 ms.
    m_labelTimer.setInterval(2000);
    m_loadTimer.setInterval(1000);
    m_loadTimer.setSingleShot(true);
    m_connectionTimer.setInterval(500);
    m_resultTimer.setInterval(500);
    m_resultTimer.setSingleShot(true);
    connect(&m_labelTimer, &QTimer::timeout, this, &TSplashForm::LabelTimerTimer);
    connect(&m_loadTimer, &QTimer::timeout, this, &TSplashForm::LoadTimerTimer);
    connect(&m_connectionTimer, &QTimer::timeout, this, &TSplashForm::ConnectionTimerTimer);
    connect(&m_resultTimer, &QTimer::timeout, this, &TSplashForm::FinishDatabaseResult);
}

TSplashForm::~TSplashForm()
{
    // Stops the timers and the thread while the members they use still exist.
    Shutdown();
}

void TSplashForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    m_background->setGeometry(rect());
    // Positions are fractions of the height. At 800 high the title is at y 176, the database line
    // at 400, the connection line at 460 and the key line at 504.
    m_title->setGeometry(0, h * 22 / 100, w, 110);
    m_database->setGeometry(0, h * 50 / 100, w, 48);
    m_connection->setGeometry(0, h * 50 / 100 + 60, w, 48);
    m_key->setGeometry(0, h * 63 / 100, w, 48);
}

void TSplashForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_shown makes FormShow run on the first show only; later shows change nothing.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TSplashForm::FormShow()
{
    // After Shutdown nothing starts: no database load and no search.
    if (m_shutDown)
        return;
    m_loadTimer.start();
    m_searchThread = std::make_unique<ComSearchThread>(false);
    m_connectionTimer.start();
}

void TSplashForm::ConnectionTimerTimer()
{
    // When no thread exists, one is created and its models are read on the next tick.
    if (!m_searchThread) {
        m_searchThread = std::make_unique<ComSearchThread>(false);
        return;
    }
    // An empty list means no ergometer yet; the connection line shows the translated "looking"
    // text and polling continues.
    const std::vector<QString> models = m_searchThread->GetModels();
    if (models.empty()) {
        m_connection->setText(SplashText("ConnectionLabel"));
        return;
    }
    m_connection->setText(QStringLiteral("Ergometer connection...") + SplashText("_OK"));
    // Only the first model is checked. A revision other than 10 or 11 is logged, but polling stops
    // either way and the thread keeps running until FormClick or Shutdown.
    const int revision = IdentityRevision(models.front());
    if (revision != 10 && revision != 11)
        CKytConsoleLogger::Instance().WriteLine(QStringLiteral("Unrecognisable version."));
    m_connectionTimer.stop();
}

int TSplashForm::IdentityRevision(const QString &identity)
{
    // Up to three characters of model, one line break ("\r\n" counts as one), then
    // "V<interface>R<revision>".
    QString text = identity;
    // Every carriage return in the text is removed, so "\r\n" becomes "\n". For example
    // "AB\r\nV3R7" becomes "AB\nV3R7" and gives 7. Four or more characters before the break give
    // 0.
    text.remove(QLatin1Char('\r'));
    static const QRegularExpression shape(QStringLiteral("^[^\\n]{0,3}\\nV(\\d+)R(\\d+)"));
    const QRegularExpressionMatch match = shape.match(text);
    return match.hasMatch() ? match.captured(2).toInt() : 0;
}

void TSplashForm::LoadTimerTimer()
{
    m_loadTimer.stop();
    // Stores the controller's result for DatabaseResult(); showing it is left to
    // ShowDatabaseResult.
    m_databaseResult = m_mainCtrl->OpenDatabase();
}

void TSplashForm::ShowDatabaseResult(bool ok)
{
    // m_resultShown makes later calls no-ops, so the suffix is appended only once.
    if (m_resultShown || m_shutDown)
        return;
    m_resultShown = true;
    m_database->setText(m_database->text() + SplashText(ok ? "_OK" : "_Failed"));
    // The result stays in view for half a second; the page keeps painting meanwhile.
    m_resultTimer.start();
}

void TSplashForm::FinishDatabaseResult()
{
    // Paints the database line at once before the page moves on.
    m_database->repaint();
    m_key->setVisible(true);
    m_labelTimer.start();
    // m_ready must be set before FormClick, which returns early while it is false.
    m_ready = true;
    FormClick();
}

void TSplashForm::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // Presses before the result is shown reach FormClick and are dropped there.
    FormClick();
}

void TSplashForm::FormClick()
{
    if (!m_ready || m_shutDown)
        return;
    m_connectionTimer.stop();
    if (m_searchThread) {
        // Stop is called before the thread object is destroyed.
        m_searchThread->Stop();
        m_searchThread.reset();
    }
    // Screen 1 is the hand-over target that the header calls the main menu.
    m_mainCtrl->ShowScreen(1);
}

void TSplashForm::LabelTimerTimer()
{
    // isVisibleTo(this) reads the label's own flag relative to the page, so the blink works even
    // while the page is hidden. The key line is visible for 2000 ms and hidden for 1500 ms.
    if (m_key->isVisibleTo(this)) {
        m_key->setVisible(false);
        m_labelTimer.setInterval(1500);
    } else {
        m_key->setVisible(true);
        m_labelTimer.setInterval(2000);
    }
}

void TSplashForm::Shutdown()
{
    // The flag is set first so the guarded paths refuse to restart anything. A second call only
    // repeats stops that already happened.
    m_shutDown = true;
    m_loadTimer.stop();
    m_connectionTimer.stop();
    m_labelTimer.stop();
    m_resultTimer.stop();
    if (m_searchThread) {
        m_searchThread->Stop();
        m_searchThread.reset();
    }
}
