/*
 * Builds a frameless modal settings dialog out of fixed-size rows inside a 1000×500 wrapper. The
 * wrapper is centred between a 100 px top band and a 130 px bottom band. BuildControls creates and
 * sizes every widget once. PlaceControls positions the bands and must run after it, and runs again
 * on each resize and show. Every click and each timer tick is passed to the CKytBSettingsCtrl when
 * one was given. SAVE saves and stops the port search before closing with result 1. CANCEL, Escape
 * and a window close stop the search and close with result 2.
 */
#include "screens/TSettingsForm.h"

#include "core/CKytSettings.h"
#include "core/TorvanVersion.h"
#include "screens/CKytBSettingsCtrl.h"
#include "widgets/PagePanels.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>

namespace {

// Band heights in pixels; the middle panel gets the rest. At 1280×800 that is 800 − 230 = 570,
// which leaves (570 − 500) / 2 = 35 px above and below the wrapper.
constexpr int kTopHeight = 100;
constexpr int kBottomHeight = 130;
// The wrapper never resizes. At 1024 wide it sits at x = (1024 − 1000) / 2 = 12.
constexpr int kWrapperWidth = 1000;
constexpr int kWrapperHeight = 500;
// Rows are 80 high and start 105 apart, so there is a 25 px gap. The fifth row ends at 4 × 105 +
// 80 = 500, exactly the wrapper height.
constexpr int kRowHeight = 80;
constexpr int kRowStep = 105;
// Labels get the first 300 px. Fields start at 320 and run 680 px to the wrapper's right edge.
constexpr int kFieldLeft = 320;

// The object name is what the style sheet selectors match. Plain text format keeps a translation
// that looks like markup from being rendered as HTML.
QLabel *MakeLabel(QWidget *parent, const char *name, const char *text)
{
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// NoFocus keeps clicks and Tab from giving the button keyboard focus. Checkable is used only for
// the grouped option buttons.
QPushButton *MakeButton(QWidget *parent, const char *name, const char *text, bool checkable = false)
{
    auto *button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(checkable);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A long path keeps its beginning and its file name: the middle gives way.
class TElidingComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    // Lets the style draw the frame and arrow first, then measures the edit-field rectangle. It
    // elides only the painted copy of the current text to that width minus an 8 px margin. The
    // stored item texts are left whole.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideMiddle, field.width() - 8);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

// AdjustToMinimumContentsLengthWithIcon with a minimum of 8 characters keeps the size hint
// independent of the longest entry. Long entries are handled by the middle eliding instead.
QComboBox *MakeList(QWidget *parent, const char *name)
{
    auto *list = new TElidingComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setEditable(false);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(8);
    return list;
}

// Calibri of the original layout, by its metric twin.
const char kStyle[] = R"(
QDialog#SettingsForm { background: #D6E3F4; }
QFrame#TopPanel { background: #1F4E8C; }
QLabel#HeadLabel { color: white; font-family: Carlito; font-size: 48px; font-weight: bold; }
QFrame#SettingsWrapperPanel QLabel { font-family: Carlito; font-size: 30px; color: #10243F; }
QFrame#SettingsWrapperPanel QComboBox { font-family: Carlito; font-size: 26px; padding: 4px 12px;
    background: white; border: 2px solid #1F4E8C; border-radius: 6px; }
QComboBox QAbstractItemView { font-family: Carlito; font-size: 26px; color: #10243F; background: white;
    selection-background-color: #1F4E8C; selection-color: white; }
QComboBox::drop-down { width: 60px; border-left: 2px solid #1F4E8C; }
QComboBox::down-arrow { image: url(:/pictures/dropdown_arrow.svg); width: 24px; height: 14px; }
QPushButton { font-family: Carlito; font-size: 26px; color: #10243F; background: #F4F8FD;
    border: 2px solid #1F4E8C; border-radius: 8px; }
QPushButton:checked { background: #1F4E8C; color: white; font-weight: bold; }
QPushButton:pressed { background: #A9C2E6; }
QPushButton:disabled { color: #8A99AD; border-color: #8A99AD; }
QPushButton#SaveButton, QPushButton#CancelButton { font-size: 34px; font-weight: bold; }
QLabel#VerLabel, QLabel#FileVersionLabel { font-family: Carlito; font-size: 18px; color: #10243F; }
)";

} // namespace

// The order matters. BuildControls creates the panels that PlaceControls moves, and the version
// text is set before PlaceControls so adjustSize measures it. A null controller is allowed: every
// handler checks m_ctrl.
TSettingsForm::TSettingsForm(QWidget *owner, CKytBSettingsCtrl *ctrl)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_ctrl(ctrl)
{
    setObjectName(QStringLiteral("SettingsForm"));
    setModal(true);
    setStyleSheet(QString::fromLatin1(kStyle));
    BuildControls();

    FileVersionLabel->setText(QStringLiteral(TORVAN_VERSION));
    const int resolution = CKytSettings::Instance().Resolution;
    // A Resolution of 0 gives 1024×768 and any other value gives 1280×800. A value of 2 also
    // maximizes the window, and that size then comes from the window system.
    resize(resolution == 0 ? QSize(1024, 768) : QSize(1280, 800));
    if (resolution == 2)
        setWindowState(windowState() | Qt::WindowMaximized);
    // Places the controls now so the geometry is valid before the first resize event arrives.
    PlaceControls();
}

TSettingsForm::~TSettingsForm() = default;

void TSettingsForm::BuildControls()
{
    m_topPanel = MakePanel(this, "TopPanel");
    HeadLabel = MakeLabel(m_topPanel, "HeadLabel", "Settings");

    m_backPanel = MakePanel(this, "BackPanel");
    m_wrapperPanel = MakePanel(m_backPanel, "SettingsWrapperPanel");
    m_wrapperPanel->resize(kWrapperWidth, kWrapperHeight);
    // Every settings row is a child of the wrapper, so its coordinates are relative to the
    // wrapper's top-left corner.
    QWidget *w = m_wrapperPanel;

    UnitsLabel = MakeLabel(w, "UnitsLabel", "Units");
    SISpeedButton = MakeButton(w, "SISpeedButton", "SI [cm, kg]", true);
    USSpeedButton = MakeButton(w, "USSpeedButton", "US [ft, in, lbs]", true);
    // A QButtonGroup is exclusive by default, so checking one units button unchecks the other. The
    // group belongs to the dialog; the buttons belong to the wrapper.
    m_unitsGroup = new QButtonGroup(this);
    m_unitsGroup->addButton(SISpeedButton);
    m_unitsGroup->addButton(USSpeedButton);

    ResolutionLabel = MakeLabel(w, "ResolutionLabel", "Resolution");
    LoResSpeedButton = MakeButton(w, "LoResSpeedButton", "1024 x 768", true);
    HiResSpeedButton = MakeButton(w, "HiResSpeedButton", "1280 x 800", true);
    MaxResolutionSpeedButton = MakeButton(w, "MaxResolutionSpeedButton", "Maximum", true);
    m_resolutionGroup = new QButtonGroup(this);
    m_resolutionGroup->addButton(LoResSpeedButton);
    m_resolutionGroup->addButton(HiResSpeedButton);
    m_resolutionGroup->addButton(MaxResolutionSpeedButton);

    LanguageLabel = MakeLabel(w, "LanguageLabel", "Language");
    LanguageComboBox = MakeList(w, "LanguageComboBox");
    SerialLabel = MakeLabel(w, "SerialLabel", "Serial port");
    SerialComboBox = MakeList(w, "SerialComboBox");
    SerialSearchButton = MakeButton(w, "SerialSearchButton", "Search");
    DatabaseLocationLabel = MakeLabel(w, "DatabaseLocationLabel", "Database");
    DBComboBox = MakeList(w, "DBComboBox");
    DBSpeedButton = MakeButton(w, "DBSpeedButton", "Search");
    // The read-only edit is created hidden and gets the same rectangle as DBComboBox, so it can
    // take the list's place when shown.
    DBEdit = new QLineEdit(w);
    DBEdit->setObjectName(QStringLiteral("DBEdit"));
    DBEdit->setReadOnly(true);
    DBEdit->hide();

    // With the constants above: labelWidth 300, fullWidth 680, listWidth 680 − 210 − 20 = 450. The
    // Search buttons start at 1000 − 210 = 790, 20 px right of the list.
    const int labelWidth = kFieldLeft - 20;
    const int fullWidth = kWrapperWidth - kFieldLeft;
    const int searchWidth = 210;
    const int listWidth = fullWidth - searchWidth - 20;
    int y = 0;
    UnitsLabel->setGeometry(0, y, labelWidth, kRowHeight);
    // Two halves of (680 − 20) / 2 = 330. The second starts at 320 + 350 = 670 and ends at 1000.
    SISpeedButton->setGeometry(kFieldLeft, y, (fullWidth - 20) / 2, kRowHeight);
    USSpeedButton->setGeometry(kFieldLeft + (fullWidth + 20) / 2, y, (fullWidth - 20) / 2, kRowHeight);
    y += kRowStep;
    // Integer division gives third = (680 − 40) / 3 = 213. The buttons start at 320, 553 and 786;
    // the last ends at 999.
    const int third = (fullWidth - 40) / 3;
    ResolutionLabel->setGeometry(0, y, labelWidth, kRowHeight);
    LoResSpeedButton->setGeometry(kFieldLeft, y, third, kRowHeight);
    HiResSpeedButton->setGeometry(kFieldLeft + third + 20, y, third, kRowHeight);
    MaxResolutionSpeedButton->setGeometry(kFieldLeft + 2 * (third + 20), y, third, kRowHeight);
    y += kRowStep;
    LanguageLabel->setGeometry(0, y, labelWidth, kRowHeight);
    LanguageComboBox->setGeometry(kFieldLeft, y, fullWidth, kRowHeight);
    y += kRowStep;
    SerialLabel->setGeometry(0, y, labelWidth, kRowHeight);
    SerialComboBox->setGeometry(kFieldLeft, y, listWidth, kRowHeight);
    SerialSearchButton->setGeometry(kWrapperWidth - searchWidth, y, searchWidth, kRowHeight);
    y += kRowStep;
    DatabaseLocationLabel->setGeometry(0, y, labelWidth, kRowHeight);
    DBComboBox->setGeometry(kFieldLeft, y, listWidth, kRowHeight);
    DBSpeedButton->setGeometry(kWrapperWidth - searchWidth, y, searchWidth, kRowHeight);
    DBEdit->setGeometry(kFieldLeft, y, listWidth, kRowHeight);
    for (QLabel *label : {UnitsLabel, ResolutionLabel, LanguageLabel, SerialLabel, DatabaseLocationLabel})
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_bottomPanel = MakePanel(this, "BottomPanel");
    m_buttonPanel = MakePanel(m_bottomPanel, "ButtonPanel");
    // Two 260 px buttons with a 40 px gap give a 560×90 panel. The buttons sit at x 0 and 300.
    m_buttonPanel->resize(2 * 260 + 40, 90);
    SaveButton = MakeButton(m_buttonPanel, "SaveButton", "SAVE");
    SaveButton->setGeometry(0, 0, 260, 90);
    CancelButton = MakeButton(m_buttonPanel, "CancelButton", "CANCEL");
    CancelButton->setGeometry(300, 0, 260, 90);
    VerLabel = MakeLabel(m_bottomPanel, "VerLabel", "Ver:");
    // The constructor fills this label with TORVAN_VERSION before the first layout.
    FileVersionLabel = MakeLabel(m_bottomPanel, "FileVersionLabel", "");

    SerialConnectionTimer = new QTimer(this);
    SerialConnectionTimer->setObjectName(QStringLiteral("SerialConnectionTimer"));
    // Each 1000 ms timeout asks the controller to poll the port search.
    SerialConnectionTimer->setInterval(1000);

    connect(SaveButton, &QPushButton::clicked, this, &TSettingsForm::SaveButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TSettingsForm::CancelButtonClick);
    connect(DBSpeedButton, &QPushButton::clicked, this, &TSettingsForm::DBSpeedButtonClick);
    connect(SerialSearchButton, &QPushButton::clicked, this, &TSettingsForm::SerialSearchButtonClick);
    connect(SerialConnectionTimer, &QTimer::timeout, this, &TSettingsForm::SerialConnectionTimerTimer);
}

void TSettingsForm::PlaceControls()
{
    // Only band and panel positions depend on the window size; the rows inside the wrapper keep
    // the geometry BuildControls gave them.
    const int w = width();
    const int h = height();
    m_topPanel->setGeometry(0, 0, w, kTopHeight);
    HeadLabel->setGeometry(40, 0, w - 80, kTopHeight);
    m_backPanel->setGeometry(0, kTopHeight, w, h - kTopHeight - kBottomHeight);
    // Centred in the middle panel.
    m_wrapperPanel->move((m_backPanel->width() - m_wrapperPanel->width()) / 2,
                         (m_backPanel->height() - m_wrapperPanel->height()) / 2);
    m_bottomPanel->setGeometry(0, h - kBottomHeight, w, kBottomHeight);
    // Centres the SAVE/CANCEL panel. Vertically that is (130 − 90) / 2 = 20 px from the top of the
    // bottom band.
    m_buttonPanel->move((w - m_buttonPanel->width()) / 2, (kBottomHeight - m_buttonPanel->height()) / 2);
    // Both labels are sized to their text first, so the moves below can right-align them. The
    // version sits 5 px from the right edge, "Ver:" 5 px to its left, and both bottoms are 8 px
    // above the window's bottom.
    FileVersionLabel->adjustSize();
    VerLabel->adjustSize();
    const int labelTop = kBottomHeight - FileVersionLabel->height() - 8;
    FileVersionLabel->move(w - FileVersionLabel->width() - 5, labelTop);
    VerLabel->move(FileVersionLabel->x() - VerLabel->width() - 5, labelTop);
}

void TSettingsForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    PlaceControls();
}

void TSettingsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show requested by the program translates the form. A spontaneous show from the window
    // system, such as a restore, does not.
    if (!event->spontaneous() && m_ctrl)
        m_ctrl->TranslateForm();
    PlaceControls();
}

// Saves first, then stops the search, then ends exec() with result 1. done() runs after both calls
// even when m_ctrl is null.
void TSettingsForm::SaveButtonClick()
{
    if (m_ctrl) {
        // The take-over after OK writes again at once and tells a failure.
        m_ctrl->SaveUntold();
        m_ctrl->StopSerialSearch();
    }
    done(ResultOk);
}

// Stops any running search and ends exec() with result 2.
void TSettingsForm::CancelButtonClick()
{
    if (m_ctrl)
        m_ctrl->StopSerialSearch();
    done(ResultCancel);
}

// QDialog::reject is not called, so the result is 2 (ResultCancel) rather than QDialog's Rejected
// value of 0.
void TSettingsForm::reject()
{
    // Escape and the window system's close end like CANCEL: no search thread outlives
    // the dialog.
    CancelButtonClick();
}

// Only forwards; choosing and showing the file are the controller's work.
void TSettingsForm::DBSpeedButtonClick()
{
    if (m_ctrl)
        m_ctrl->ChooseDatabaseFile();
}

// Only forwards. Nothing here starts SerialConnectionTimer; the polling path is PollSerialSearch
// on each timeout.
void TSettingsForm::SerialSearchButtonClick()
{
    if (m_ctrl)
        m_ctrl->StartSerialSearch();
}

// Does nothing when no controller was given.
void TSettingsForm::SerialConnectionTimerTimer()
{
    if (m_ctrl)
        m_ctrl->PollSerialSearch();
}
