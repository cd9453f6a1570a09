/*
 * Builds a three-step touch page in code, with protocol, person and settings panels placed between
 * a heading band and a back/proceed band. The content and the flow between steps belong to a
 * CKytSelectionCtrl: every tap is forwarded to it, and PWC and manual choices are sent to it as
 * soon as they are clicked. Layout is recomputed from the widget's size on every resize and ends
 * with the controller's LayOutSettingsPage. Showing the page runs the controller's setup and fades
 * it in; FormClose fades it out, waits and hides it. The list scrollers are made on first need and
 * set up again on each SetUp call.
 */
#include "screens/TSelectionForm.h"

#include "core/CKytGroup.h"
#include "core/CKytSettings.h"
#include "core/TextCtrl.h"
#include "core/UiFonts.h"
#include "screens/CKytSelectionCtrl.h"
#include "widgets/PagePanels.h"
#include "widgets/TCaptionButton.h"
#include "widgets/TFadeThread.h"
#include "widgets/TImageButton.h"
#include "widgets/TScroller.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>

namespace {

// The text context used by Text() below; keys such as "_MaxHR" are looked up in it.
const QString Context = QStringLiteral("SelectionForm");
const QColor TextColour(0x1F, 0x3A, 0x5F);

// Fixed heights of the stacked bands; the pages get what remains. At 800 pixels high the content
// starts at 160 (100 + 50 + 10) and is 800 − 160 − 64 − 110 = 466 pixels high; at 768 it is 434.
constexpr int kTopHeight = 100;
constexpr int kSummaryHeight = 50;
constexpr int kPositionHeight = 64;
constexpr int kBottomHeight = 110;
// The width given to a scroller panel beside a list. MakeScroller later resizes the panel to the
// scroller's own width.
constexpr int kScrollerWidth = 40;

// Style for checkable choice buttons: outlined white when off, filled blue when checked.
const char *const kToggleStyle =
    "QPushButton { color: #1F3A5F; background-color: white; border: 2px solid #1F6FB2; border-radius: 8px; }"
    "QPushButton:checked { color: white; background-color: #1F6FB2; }"
    "QPushButton:pressed { background-color: #174F80; color: white; }";
const char *const kProtocolStyle =
    "QPushButton { color: white; background-color: #1F6FB2; border: 3px solid #174F80; border-radius: 18px; }"
    "QPushButton:pressed { background-color: #174F80; }";
// The 2-pixel border adds 4 pixels to a list's height, which VisibleRows and PersonPanelResize
// allow for.
const char *const kListStyle =
    "QTreeWidget { border: 2px solid #1F6FB2; color: #1F3A5F; background: white; }"
    "QTreeWidget::item:selected { background: #1F6FB2; color: white; }"
    "QHeaderView::section { background: #E4EEF7; color: #1F3A5F; border: none; border-bottom: 2px solid #1F6FB2;"
    " padding-left: 8px; font-weight: bold; }";
// The 16-pixel top margin leaves room for the title above the frame. PersonPanelResize places its
// boxes 16 pixels higher and makes them 16 pixels taller to match.
const char *const kBoxStyle =
    "QGroupBox { color: #1F3A5F; border: 2px solid #9DB7D1; border-radius: 8px; margin-top: 16px; }"
    "QGroupBox::title { subcontrol-origin: margin; left: 12px; padding: 0 4px; }";
const char *const kEditStyle =
    "QLineEdit { color: #1F3A5F; background: white; border: 2px solid #1F6FB2; border-radius: 8px; }";

// Rows of one height, high enough for a finger.
class RowDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Keeps the base width and fixes only the height. Every row is then RowHeight high, so row
        // counts can be found by division.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), TSelectionForm::RowHeight);
    }
    // The text keeps a margin from the frame; a selected row is coloured from edge to edge.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The selection fill uses the full row rectangle; the base then draws the row in a
        // rectangle moved 8 pixels to the right.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, QColor(0x1F, 0x6F, 0xB2));
        QStyleOptionViewItem inset = option;
        inset.rect.adjust(8, 0, 0, 0);
        QStyledItemDelegate::paint(painter, inset, index);
    }
};

QLabel *MakeLabel(QWidget *parent, const char *name, const char *caption, int pixelSize, bool bold = false)
{
    auto *label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(QLatin1String(name));
    // As plain text, a name containing '<' shows as typed instead of being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(UiFonts::Calibri(pixelSize, bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, TextColour);
    label->setPalette(palette);
    return label;
}

QPushButton *MakeToggle(QWidget *parent, const char *name, const char *caption, int tag, QButtonGroup *group)
{
    // Its style sheet colours the checked state's caption too; the caption fits the button.
    auto *button = new TCaptionButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(UiFonts::Calibri(22, true));
    button->setStyleSheet(QLatin1String(kToggleStyle));
    // TagOf reads this property. For the PWC and manual buttons it is also the value sent to the
    // controller.
    button->setProperty("Tag", tag);
    // A QButtonGroup is exclusive by default, so checking one toggle unchecks the others in its
    // group.
    group->addButton(button);
    return button;
}

QGroupBox *MakeBox(QWidget *parent, const char *name, const char *caption)
{
    auto *box = new QGroupBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QLatin1String(name));
    box->setFont(UiFonts::Calibri(20, true));
    box->setStyleSheet(QLatin1String(kBoxStyle));
    return box;
}

QTreeWidget *MakeList(QWidget *parent, const char *name)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setColumnCount(1);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The touch scroller beside the list scrolls it; the list's own bars never show.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The delegate has the list as its parent, so it goes when the list goes.
    list->setItemDelegate(new RowDelegate(list));
    list->setFont(UiFonts::Calibri(24));
    list->header()->setFont(UiFonts::Calibri(22, true));
    list->header()->setFixedHeight(TSelectionForm::ListHeaderHeight);
    list->header()->setStretchLastSection(true);
    // Clickable sections emit sectionClicked, which BuildPersonPage connects for the person list.
    list->header()->setSectionsClickable(true);
    list->setStyleSheet(QLatin1String(kListStyle));
    list->setFocusPolicy(Qt::NoFocus);
    return list;
}

QLineEdit *MakeNumberEdit(QWidget *parent, const char *name, int value)
{
    auto *edit = new QLineEdit(QString::number(value), parent);
    edit->setObjectName(QLatin1String(name));
    // Read-only and without focus, so typing never changes it; eventFilter turns a left-button
    // release on it into EnterNumber.
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFont(UiFonts::Calibri(30, true));
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setStyleSheet(QLatin1String(kEditStyle));
    edit->setCursor(Qt::PointingHandCursor);
    return edit;
}

QString Text(const char *key)
{
    try {
        // A missing context gives an empty text; any other exception from the lookup passes on to
        // the caller.
        return TextCtrl::Instance().GetText(Context, QLatin1String(key));
    } catch (const TextCtrl::EContextNotFound &) {
        return QString();
    }
}

} // namespace

TSelectionForm::TSelectionForm(QWidget *owner, CKytSelectionCtrl *controller)
    : QWidget(owner)
    , m_ctrl(controller)
{
    setObjectName(QStringLiteral("SelectionForm"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // Chooses the starting size below. LayOut then sets the flag again from the width, with
    // anything under 1200 pixels counting as compact.
    m_compact = CKytSettings::Instance().Resolution == 0;
    Build();
    m_fade = std::make_unique<TFadeThread>(true, 1, this);
    resize(m_compact ? QSize(1024, 768) : QSize(1280, 800));
    // Called directly, because a widget that is not yet shown gets its resize event only when it
    // is first shown. LayOut also calls the controller, so the controller passed in must be usable
    // here.
    LayOut();
}

TSelectionForm::~TSelectionForm() = default;

QStringList TSelectionForm::TranslatedNames()
{
    // Each entry matches an objectName set by the Build functions below.
    return {
        QStringLiteral("HeadLabel"), QStringLiteral("HelpLabel"), QStringLiteral("ProLabel"),
        QStringLiteral("PerLabel"), QStringLiteral("SetLabel"), QStringLiteral("TargetSpeedLabel"),
        QStringLiteral("MaxHrLabel"), QStringLiteral("SeatHeightLabel"), QStringLiteral("ProtocolTextLabel"),
        QStringLiteral("CustomProtocolDrawGroupBox"), QStringLiteral("CustomProtocolDontDrawSpeedButton"),
        QStringLiteral("CustomProtocolWholeDrawSpeedButton"), QStringLiteral("CustomProtocolDrawAdvanceSpeedButton"),
        QStringLiteral("CustomProtocolInfoGroupBox"), QStringLiteral("ProtocolNameLabel"),
        QStringLiteral("ProtocolCreatorLabel"), QStringLiteral("ProtocolDescriptionLabel"),
        QStringLiteral("PWCTestTypeLabel"), QStringLiteral("PWC130SpeedButton"), QStringLiteral("PWC150SpeedButton"),
        QStringLiteral("PWC170SpeedButton"), QStringLiteral("PWCIncreaseLabel"),
        QStringLiteral("PWCIncrease15SpeedButton"), QStringLiteral("PWCIncrease25SpeedButton"),
        QStringLiteral("PWCIncrease50SpeedButton"), QStringLiteral("PWCStartWorkloadLabel"),
        QStringLiteral("PWCStart0SpeedButton"), QStringLiteral("PWCStart25SpeedButton"),
        QStringLiteral("PWCStart50SpeedButton"), QStringLiteral("PWCStart100SpeedButton"),
        QStringLiteral("PWCStart150SpeedButton"), QStringLiteral("ManualModeLabel"),
        QStringLiteral("ManualPowerWLabel"), QStringLiteral("ManualPowerKpmLabel"), QStringLiteral("ManualForceLabel"),
        QStringLiteral("ManualVO2Label"), QStringLiteral("ManualHRLabel"), QStringLiteral("AstrandAutomaticTextLabel"),
        QStringLiteral("AstrandAutomaticYesSpeedButton"), QStringLiteral("AstrandAutomaticNoSpeedButton"),
        QStringLiteral("AstrandButton"), QStringLiteral("YMCAButton"), QStringLiteral("WHOButton"),
        QStringLiteral("CustomButton"), QStringLiteral("PWCButton"), QStringLiteral("ManualButton"),
        QStringLiteral("LastCreatedPersonTextLabel"), QStringLiteral("PreviouslyUsedPersonTextLabel"),
        QStringLiteral("AstrandFitnessGroupBox"), QStringLiteral("PoorFitnessSpeedButton"),
        QStringLiteral("AverageFitnessSpeedButton"), QStringLiteral("GoodFitnessSpeedButton"),
        QStringLiteral("ExcellentFitnessSpeedButton"), QStringLiteral("CooldownLabel"),
        QStringLiteral("CooldownYesSpeedButton"), QStringLiteral("CooldownNoSpeedButton"),
        QStringLiteral("SkipButton"), QStringLiteral("GroupContactGroupBox"), QStringLiteral("PersonInfoNameLabel"),
        QStringLiteral("PersonInfoAgeLabel"), QStringLiteral("PersonInfoWeightLabel"),
        QStringLiteral("PersonInfoHeightLabel"),
    };
}

// ---- construction --------------------------------------------------------------------

void TSelectionForm::Build()
{
    // The pages are built before the bottom band. Where siblings overlap, the ones created later
    // stack above the earlier ones.
    BuildTop();
    BuildProtocolPage();
    BuildPersonPage();
    BuildSettingsPage();
    BuildBottom();
    // The protocol page is the first step; the other two pages start hidden.
    ProtocolPanel->show();
    PersonPanel->hide();
    SettingsPanel->hide();
}

void TSelectionForm::BuildTop()
{
    TopPanel = MakePanel(this, "TopPanel");
    HeadLabel = MakeLabel(TopPanel, "HeadLabel", "Select protocol", 40, true);
    HelpLabel = MakeLabel(TopPanel, "HelpLabel", "", 24);
    HomeImage = new TImageButton(TopPanel);
    HomeImage->setObjectName(QStringLiteral("HomeImage"));
    HomeImage->SetPictures(QStringLiteral("PNG_HOME"));
    connect(HomeImage, &TImageButton::Clicked, this, &TSelectionForm::HomeImageClick);

    SummaryPanel = MakePanel(this, "SummaryPanel");
    SummaryPanel->setAutoFillBackground(true);
    QPalette palette = SummaryPanel->palette();
    palette.setColor(QPalette::Window, QColor(0xE4, 0xEE, 0xF7));
    SummaryPanel->setPalette(palette);
    ProLabel = MakeLabel(SummaryPanel, "ProLabel", "1. Protocol", 26, true);
    PerLabel = MakeLabel(SummaryPanel, "PerLabel", "2. Person", 26);
    SetLabel = MakeLabel(SummaryPanel, "SetLabel", "3. Settings", 26);
    // Each label is centred in one of the three equal-width slots that LayOut gives the step
    // labels.
    for (QLabel *label : {ProLabel, PerLabel, SetLabel})
        label->setAlignment(Qt::AlignCenter);

    PositionPanel = MakePanel(this, "PositionPanel");
    LocationLabel = MakeLabel(PositionPanel, "LocationLabel", "", 22);
    // Both start hidden. FormShow shows the skip button only when the controller allows skipping.
    LocationLabel->hide();
    SkipButton = new TCaptionButton(QStringLiteral("START TEST WITH ABOVE PERSON"), PositionPanel);
    SkipButton->setObjectName(QStringLiteral("SkipButton"));
    SkipButton->setFont(UiFonts::Calibri(24, true));
    SkipButton->setFocusPolicy(Qt::NoFocus);
    SkipButton->setStyleSheet(QLatin1String(kProtocolStyle));
    SkipButton->hide();
    connect(SkipButton, &QPushButton::clicked, this, &TSelectionForm::SkipButtonClick);
}

void TSelectionForm::BuildBottom()
{
    BottomPanel = MakePanel(this, "BottomPanel");
    BottomWrapperPanel = MakePanel(BottomPanel, "BottomWrapperPanel");
    BackImage = new TImageButton(BottomWrapperPanel);
    BackImage->setObjectName(QStringLiteral("BackImage"));
    BackImage->SetPictures(QStringLiteral("PNG_BACK"));
    connect(BackImage, &TImageButton::Clicked, this, &TSelectionForm::BackImageClick);
    ProceedImage = new TImageButton(BottomWrapperPanel);
    ProceedImage->setObjectName(QStringLiteral("ProceedImage"));
    ProceedImage->SetPictures(QStringLiteral("PNG_NEXT"));
    connect(ProceedImage, &TImageButton::Clicked, this, &TSelectionForm::ProceedImageClick);
}

void TSelectionForm::BuildProtocolPage()
{
    ProtocolPanel = MakePanel(this, "ProtocolPanel");
    ProtocolWrapperPanel = MakePanel(ProtocolPanel, "ProtocolWrapperPanel");
    struct Protocol
    {
        const char *name;
        const char *caption;
        QPushButton **button;
    };
    // The order fixes each button's tag: Astrand 0, YMCA 1, WHO 2, Custom 3, PWC 4, Manual 5.
    // SelectProtocolOnClick hands that tag to the controller.
    const Protocol protocols[] = {
        {"AstrandButton", "ASTRAND", &AstrandButton}, {"YMCAButton", "YMCA", &YMCAButton},
        {"WHOButton", "WHO", &WHOButton},             {"CustomButton", "CUSTOM PROTOCOL", &CustomButton},
        {"PWCButton", "PWC", &PWCButton},             {"ManualButton", "MANUAL", &ManualButton},
    };
    int tag = 0;
    for (const Protocol &p : protocols) {
        auto *button = new TCaptionButton(QString::fromLatin1(p.caption), ProtocolWrapperPanel);
        button->setObjectName(QLatin1String(p.name));
        button->setFont(UiFonts::Calibri(32, true));
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(QLatin1String(kProtocolStyle));
        button->setProperty("Tag", tag);
        // The tag is captured by value, so each button keeps its own number after the loop's
        // counter moves on.
        connect(button, &QPushButton::clicked, this, [this, tag] { SelectProtocolOnClick(tag); });
        *p.button = button;
        ++tag;
    }
}

void TSelectionForm::BuildPersonPage()
{
    PersonPanel = MakePanel(this, "PersonPanel");
    PersonWrapperPanel = MakePanel(PersonPanel, "PersonWrapperPanel");
    LastCreatedPersonTextLabel = MakeLabel(PersonWrapperPanel, "LastCreatedPersonTextLabel", "Last created:", 22);
    LastCreatedPersonLabel = MakeLabel(PersonWrapperPanel, "LastCreatedPersonLabel", "", 22, true);
    PreviouslyUsedPersonTextLabel =
        MakeLabel(PersonWrapperPanel, "PreviouslyUsedPersonTextLabel", "Previously used:", 22);
    PreviouslyUsedPersonLabel = MakeLabel(PersonWrapperPanel, "PreviouslyUsedPersonLabel", "", 22, true);
    // The two names act as links: underlined, with a hand cursor, and watched by eventFilter,
    // which turns a left-button release into the matching Select call.
    for (QLabel *label : {LastCreatedPersonLabel, PreviouslyUsedPersonLabel}) {
        QFont font = label->font();
        font.setUnderline(true);
        label->setFont(font);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }

    GroupsListView = MakeList(PersonWrapperPanel, "GroupsListView");
    GroupScrollerPanel = MakePanel(PersonWrapperPanel, "GroupScrollerPanel");
    // The scroller panels stay hidden until SetUpGroupScroller or SetUpPersonScroller finds more
    // rows than fit. The person list itself also starts hidden.
    GroupScrollerPanel->hide();
    PersonsListView = MakeList(PersonWrapperPanel, "PersonsListView");
    PersonsListView->hide();
    PersonScrollerPanel = MakePanel(PersonWrapperPanel, "PersonScrollerPanel");
    PersonScrollerPanel->hide();
    connect(GroupsListView, &QTreeWidget::itemClicked, this, [this] { GroupsListViewClick(); });
    connect(PersonsListView, &QTreeWidget::itemClicked, this, [this] { PersonsListViewClick(); });
    // A header tap on the person list refills the group list through the controller.
    connect(PersonsListView->header(), &QHeaderView::sectionClicked, this,
            [this] { PersonsListViewColumnClick(); });

    GroupInformationGroupBox = MakeBox(PersonWrapperPanel, "GroupInformationGroupBox", "");
    GroupInformationGroupBox->hide();
    GroupInfoNameLabel = MakeLabel(GroupInformationGroupBox, "GroupInfoNameLabel", "", 28, true);
    GroupInfoAdditionalLabel = MakeLabel(GroupInformationGroupBox, "GroupInfoAdditionalLabel", "", 20);
    GroupInfoAdditionalLabel->setWordWrap(true);
    GroupInfoAdditionalLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    GroupContactGroupBox = MakeBox(GroupInformationGroupBox, "GroupContactGroupBox", "Contact");
    GroupInfoContactNameLabel = MakeLabel(GroupContactGroupBox, "GroupInfoContactNameLabel", "", 22);
    GroupInfoContactPhoneLabel = MakeLabel(GroupContactGroupBox, "GroupInfoContactPhoneLabel", "", 22);
    GroupInfoContactEmailLabel = MakeLabel(GroupContactGroupBox, "GroupInfoContactEmailLabel", "", 22);

    PersonInformationGroupBox = MakeBox(PersonWrapperPanel, "PersonInformationGroupBox", "");
    PersonInformationGroupBox->hide();
    PersonInfoNameLabel = MakeLabel(PersonInformationGroupBox, "PersonInfoNameLabel", "...", 28, true);
    PersonInfoAgeLabel = MakeLabel(PersonInformationGroupBox, "PersonInfoAgeLabel", "...", 24);
    PersonInfoWeightLabel = MakeLabel(PersonInformationGroupBox, "PersonInfoWeightLabel", "...", 24);
    PersonInfoHeightLabel = MakeLabel(PersonInformationGroupBox, "PersonInfoHeightLabel", "...", 24);
    GenderImage = new TPicture(PersonInformationGroupBox);
    GenderImage->setObjectName(QStringLiteral("GenderImage"));
}

void TSelectionForm::BuildSettingsPage()
{
    SettingsPanel = MakePanel(this, "SettingsPanel");
    SettingsWrapperPanel = MakePanel(SettingsPanel, "SettingsWrapperPanel");
    PersonalSettingsWrapperPanel = MakePanel(SettingsWrapperPanel, "PersonalSettingsWrapperPanel");
    QWidget *personal = PersonalSettingsWrapperPanel;
    TargetSpeedLabel = MakeLabel(personal, "TargetSpeedLabel", "Pedal rate (rpm)", 24);
    // Starting values; EnterNumber replaces them with clamped entries.
    SpeedEdit = MakeNumberEdit(personal, "SpeedEdit", 50);
    MaxHrLabel = MakeLabel(personal, "MaxHrLabel", "Max. heart rate", 24);
    HREdit = MakeNumberEdit(personal, "HREdit", 187);
    SeatHeightLabel = MakeLabel(personal, "SeatHeightLabel", "Seat height", 24);
    SeatEdit = MakeNumberEdit(personal, "SeatEdit", 0);
    for (QLineEdit *edit : {SpeedEdit, HREdit, SeatEdit})
        edit->installEventFilter(this);
    CooldownLabel = MakeLabel(personal, "CooldownLabel", "Cool-down", 24);
    // The cooldown, fitness and drawing choices send nothing when clicked. Their buttons are read
    // when needed, as WorkloadDrawMode does for the drawing choice.
    auto *cooldown = new QButtonGroup(this);
    CooldownYesSpeedButton = MakeToggle(personal, "CooldownYesSpeedButton", "Yes", 1, cooldown);
    CooldownNoSpeedButton = MakeToggle(personal, "CooldownNoSpeedButton", "No", 0, cooldown);
    CooldownYesSpeedButton->setChecked(true);

    ProtocolSettingsWrapperPanel = MakePanel(SettingsWrapperPanel, "ProtocolSettingsWrapperPanel");
    QWidget *wrapper = ProtocolSettingsWrapperPanel;
    ProtocolTextLabel = MakeLabel(wrapper, "ProtocolTextLabel", "Protocol settings", 24, true);

    // Astrand
    AstrandSettingsPanel = MakePanel(wrapper, "AstrandSettingsPanel");
    AstrandAutomaticTextLabel = MakeLabel(AstrandSettingsPanel, "AstrandAutomaticTextLabel", "Automatic", 22);
    auto *automatic = new QButtonGroup(this);
    AstrandAutomaticYesSpeedButton = MakeToggle(AstrandSettingsPanel, "AstrandAutomaticYesSpeedButton", "Yes", 1,
                                                automatic);
    AstrandAutomaticNoSpeedButton = MakeToggle(AstrandSettingsPanel, "AstrandAutomaticNoSpeedButton", "No", 0,
                                               automatic);
    AstrandAutomaticYesSpeedButton->setChecked(true);
    // The lambdas look up AstrandFitnessGroupBox only when clicked, so creating the box a line
    // later is early enough. "No" hides the fitness choice and "Yes" shows it again.
    connect(AstrandAutomaticYesSpeedButton, &QPushButton::clicked, this, [this] { AstrandFitnessGroupBox->show(); });
    connect(AstrandAutomaticNoSpeedButton, &QPushButton::clicked, this, [this] { AstrandFitnessGroupBox->hide(); });
    AstrandFitnessGroupBox = MakeBox(AstrandSettingsPanel, "AstrandFitnessGroupBox", "Fitness");
    auto *fitness = new QButtonGroup(this);
    PoorFitnessSpeedButton = MakeToggle(AstrandFitnessGroupBox, "PoorFitnessSpeedButton", "Poor", 0, fitness);
    AverageFitnessSpeedButton = MakeToggle(AstrandFitnessGroupBox, "AverageFitnessSpeedButton", "Average", 1, fitness);
    GoodFitnessSpeedButton = MakeToggle(AstrandFitnessGroupBox, "GoodFitnessSpeedButton", "Good", 2, fitness);
    ExcellentFitnessSpeedButton =
        MakeToggle(AstrandFitnessGroupBox, "ExcellentFitnessSpeedButton", "Excellent", 3, fitness);
    PoorFitnessSpeedButton->setChecked(true);

    // Custom protocol
    CustomSettingsPanel = MakePanel(wrapper, "CustomSettingsPanel");
    CustomProtocolListView = MakeList(CustomSettingsPanel, "CustomProtocolListView");
    CustomProtocolListView->setHeaderHidden(true);
    ProtocolScrollerPanel = MakePanel(CustomSettingsPanel, "ProtocolScrollerPanel");
    // currentItemChanged also fires when the protocol scroller sets the current item, so scrolling
    // shows each protocol in turn.
    connect(CustomProtocolListView, &QTreeWidget::currentItemChanged, this,
            [this] { CustomProtocolListViewChange(); });
    CustomProtocolInfoGroupBox = MakeBox(CustomSettingsPanel, "CustomProtocolInfoGroupBox", "Protocol");
    ProtocolNameLabel = MakeLabel(CustomProtocolInfoGroupBox, "ProtocolNameLabel", "Name", 18);
    CustomProtocolNameEdit = new QLineEdit(CustomProtocolInfoGroupBox);
    ProtocolCreatorLabel = MakeLabel(CustomProtocolInfoGroupBox, "ProtocolCreatorLabel", "Creator", 18);
    CustomProtocolCreatorEdit = new QLineEdit(CustomProtocolInfoGroupBox);
    ProtocolDescriptionLabel = MakeLabel(CustomProtocolInfoGroupBox, "ProtocolDescriptionLabel", "Description", 18);
    CustomProtocolDescriptionMemo = new QPlainTextEdit(CustomProtocolInfoGroupBox);
    CustomProtocolNameEdit->setObjectName(QStringLiteral("CustomProtocolNameEdit"));
    CustomProtocolCreatorEdit->setObjectName(QStringLiteral("CustomProtocolCreatorEdit"));
    CustomProtocolDescriptionMemo->setObjectName(QStringLiteral("CustomProtocolDescriptionMemo"));
    for (QLineEdit *edit : {CustomProtocolNameEdit, CustomProtocolCreatorEdit}) {
        edit->setReadOnly(true);
        edit->setFont(UiFonts::Calibri(20));
        edit->setFocusPolicy(Qt::NoFocus);
    }
    CustomProtocolDescriptionMemo->setReadOnly(true);
    CustomProtocolDescriptionMemo->setFont(UiFonts::Calibri(18));
    CustomProtocolDescriptionMemo->setFocusPolicy(Qt::NoFocus);
    CustomProtocolDrawGroupBox = MakeBox(CustomSettingsPanel, "CustomProtocolDrawGroupBox", "Coming workload");
    auto *draw = new QButtonGroup(this);
    CustomProtocolDontDrawSpeedButton =
        MakeToggle(CustomProtocolDrawGroupBox, "CustomProtocolDontDrawSpeedButton", "Don't draw", 0, draw);
    CustomProtocolDrawAdvanceSpeedButton =
        MakeToggle(CustomProtocolDrawGroupBox, "CustomProtocolDrawAdvanceSpeedButton", "In advance", 1, draw);
    CustomProtocolWholeDrawSpeedButton =
        MakeToggle(CustomProtocolDrawGroupBox, "CustomProtocolWholeDrawSpeedButton", "Whole", 2, draw);
    CustomProtocolDontDrawSpeedButton->setChecked(true);

    // PWC
    PWCSettingsPanel = MakePanel(wrapper, "PWCSettingsPanel");
    PWCTestTypeLabel = MakeLabel(PWCSettingsPanel, "PWCTestTypeLabel", "Target heart rate", 22);
    auto *hrLimit = new QButtonGroup(this);
    // The tag is the limit itself (130, 150 or 170); the increase and start buttons likewise carry
    // their watts.
    PWC130SpeedButton = MakeToggle(PWCSettingsPanel, "PWC130SpeedButton", "PWC130", 130, hrLimit);
    PWC150SpeedButton = MakeToggle(PWCSettingsPanel, "PWC150SpeedButton", "PWC150", 150, hrLimit);
    PWC170SpeedButton = MakeToggle(PWCSettingsPanel, "PWC170SpeedButton", "PWC170", 170, hrLimit);
    PWC130SpeedButton->setChecked(true);
    PWCIncreaseLabel = MakeLabel(PWCSettingsPanel, "PWCIncreaseLabel", "Workload increase", 22);
    auto *increase = new QButtonGroup(this);
    PWCIncrease15SpeedButton = MakeToggle(PWCSettingsPanel, "PWCIncrease15SpeedButton", "15 W", 15, increase);
    PWCIncrease25SpeedButton = MakeToggle(PWCSettingsPanel, "PWCIncrease25SpeedButton", "25 W", 25, increase);
    PWCIncrease50SpeedButton = MakeToggle(PWCSettingsPanel, "PWCIncrease50SpeedButton", "50 W", 50, increase);
    PWCIncrease15SpeedButton->setChecked(true);
    PWCStartWorkloadLabel = MakeLabel(PWCSettingsPanel, "PWCStartWorkloadLabel", "Start workload", 22);
    auto *start = new QButtonGroup(this);
    PWCStart0SpeedButton = MakeToggle(PWCSettingsPanel, "PWCStart0SpeedButton", "0 W", 0, start);
    PWCStart25SpeedButton = MakeToggle(PWCSettingsPanel, "PWCStart25SpeedButton", "25 W", 25, start);
    PWCStart50SpeedButton = MakeToggle(PWCSettingsPanel, "PWCStart50SpeedButton", "50 W", 50, start);
    PWCStart100SpeedButton = MakeToggle(PWCSettingsPanel, "PWCStart100SpeedButton", "100 W", 100, start);
    PWCStart150SpeedButton = MakeToggle(PWCSettingsPanel, "PWCStart150SpeedButton", "150 W", 150, start);
    PWCStart0SpeedButton->setChecked(true);
    // b is captured by value, so each lambda sends its own button's tag.
    for (QPushButton *b : {PWC130SpeedButton, PWC150SpeedButton, PWC170SpeedButton})
        connect(b, &QPushButton::clicked, this, [this, b] { m_ctrl->SetHRLimit(TagOf(b)); });
    for (QPushButton *b : {PWCIncrease15SpeedButton, PWCIncrease25SpeedButton, PWCIncrease50SpeedButton})
        connect(b, &QPushButton::clicked, this, [this, b] { m_ctrl->SetIncreaseWatt(TagOf(b)); });
    for (QPushButton *b : {PWCStart0SpeedButton, PWCStart25SpeedButton, PWCStart50SpeedButton,
                           PWCStart100SpeedButton, PWCStart150SpeedButton})
        connect(b, &QPushButton::clicked, this, [this, b] { m_ctrl->SetStartWatt(TagOf(b)); });

    // Manual
    ManualSettingsPanel = MakePanel(wrapper, "ManualSettingsPanel");
    ManualModeLabel = MakeLabel(ManualSettingsPanel, "ManualModeLabel", "Training mode", 22);
    auto *manual = new QButtonGroup(this);
    ManualPowerWLabel = MakeToggle(ManualSettingsPanel, "ManualPowerWLabel", "Power [Watt]", 0, manual);
    ManualPowerKpmLabel = MakeToggle(ManualSettingsPanel, "ManualPowerKpmLabel", "Power [Kpm/min]", 1, manual);
    ManualForceLabel = MakeToggle(ManualSettingsPanel, "ManualForceLabel", "Force [N]", 2, manual);
    ManualVO2Label = MakeToggle(ManualSettingsPanel, "ManualVO2Label", "VO2 [l/min]", 3, manual);
    ManualHRLabel = MakeToggle(ManualSettingsPanel, "ManualHRLabel", "Heart Rate", 4, manual);
    ManualPowerWLabel->setChecked(true);
    for (QPushButton *b : {ManualPowerWLabel, ManualPowerKpmLabel, ManualForceLabel, ManualVO2Label, ManualHRLabel})
        connect(b, &QPushButton::clicked, this, [this, b] {
            // Only a checked button sends its mode.
            if (b->isChecked())
                m_ctrl->SetManualMode(TagOf(b));
        });

    // All four protocol panels start hidden, and none is shown by the form's own code.
    for (QWidget *panel : {AstrandSettingsPanel, CustomSettingsPanel, PWCSettingsPanel, ManualSettingsPanel})
        panel->hide();
}

// ---- layout --------------------------------------------------------------------------

void TSelectionForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Every resize lays out all pages, hidden ones included, so a page is already in place when it
    // is shown.
    LayOut();
}

void TSelectionForm::LayOut()
{
    const int w = width();
    const int h = height();
    // Compact below 1200 pixels wide: a width of 1024 gives the compact layout, 1280 the wide one.
    m_compact = w < 1200;
    TopPanel->setGeometry(0, 0, w, kTopHeight);
    HeadLabel->setGeometry(20, 6, w - 140, 52);
    HelpLabel->setGeometry(20, 60, w - 140, 34);
    HomeImage->setGeometry(w - 100, 10, 80, 80);

    SummaryPanel->setGeometry(0, kTopHeight, w, kSummaryHeight);
    const int stepWidth = m_compact ? 300 : 340;
    // Centres the three slots. At 1024 wide the steps are 300 pixels and the first starts at (1024
    // − 900) / 2 = 62; at 1280 they are 340 and the first starts at 130.
    int x = (w - 3 * stepWidth) / 2;
    for (QLabel *label : {ProLabel, PerLabel, SetLabel}) {
        label->setGeometry(x, 0, stepWidth, kSummaryHeight);
        x += stepWidth;
    }

    const int contentTop = kTopHeight + kSummaryHeight + 10;
    const int contentHeight = h - contentTop - kPositionHeight - kBottomHeight;
    // The three pages share one rectangle; only the page that is shown can be seen.
    for (QFrame *page : {ProtocolPanel, PersonPanel, SettingsPanel})
        page->setGeometry(0, contentTop, w, contentHeight);
    // The position band sits directly above the bottom band; at 800 pixels high it runs from 626
    // to 690.
    PositionPanel->setGeometry(0, h - kBottomHeight - kPositionHeight, w, kPositionHeight);
    LocationLabel->setGeometry(20, 4, w - 40, 56);
    BottomPanel->setGeometry(0, h - kBottomHeight, w, kBottomHeight);
    BottomWrapperPanel->setGeometry(20, 0, w - 40, kBottomHeight);
    BackImage->setGeometry(0, 5, 100, 100);
    // Right-aligned inside the wrapper, which keeps 20 pixels from each side of the form.
    ProceedImage->setGeometry(BottomWrapperPanel->width() - 100, 5, 100, 100);

    // These run after the pages' geometry is set, because each reads its page's size.
    ProtocolPanelResize();
    PersonPanelResize();
    SettingsPanelResize();
    PositionPanelResize();
}

void TSelectionForm::ProtocolPanelResize()
{
    const QSize button = m_compact ? QSize(280, 150) : QSize(330, 170);
    // Two rows of three, in the tag order set by BuildProtocolPage.
    const QList<QPushButton *> rows[2] = {{AstrandButton, YMCAButton, WHOButton},
                                          {CustomButton, PWCButton, ManualButton}};
    int top = 10;
    int right = 0;
    for (const auto &row : rows) {
        int left = 10;
        for (QPushButton *b : row) {
            b->setGeometry(left, top, button.width(), button.height());
            // right() is the last pixel column, so +1 gives the edge and the next button starts 10
            // pixels on. In the compact layout the buttons start at 10, 300 and 590, and the last
            // ends at 870.
            left = b->geometry().right() + 1 + 10;
            right = std::max(right, b->geometry().right() + 1);
        }
        top += button.height() + 10;
    }
    // The wrapper is 10 pixels wider than the rightmost edge and as tall as the rows with their
    // gaps: 880 × 330 when compact. On a 1024 × 434 page it is centred at (72, 52).
    ProtocolWrapperPanel->resize(right + 10, top);
    ProtocolWrapperPanel->move((ProtocolPanel->width() - ProtocolWrapperPanel->width()) / 2,
                               (ProtocolPanel->height() - ProtocolWrapperPanel->height()) / 2);
}

void TSelectionForm::PersonPanelResize()
{
    const int h = PersonPanel->height();
    const int wrapperWidth = m_compact ? 980 : 1180;
    // A centred wrapper; at 1024 wide it starts at (1024 − 980) / 2 = 22.
    PersonWrapperPanel->setGeometry((PersonPanel->width() - wrapperWidth) / 2, 0, wrapperWidth, h);
    const int listLeft = m_compact ? 20 : 0;
    const int listWidth = m_compact ? 500 : 600;
    LastCreatedPersonTextLabel->setGeometry(listLeft, 0, 200, 40);
    // The name labels take the rest of the wrapper after the 200-pixel caption and a 5-pixel gap.
    LastCreatedPersonLabel->setGeometry(listLeft + 205, 0, wrapperWidth - listLeft - 205, 40);
    PreviouslyUsedPersonTextLabel->setGeometry(listLeft, 44, 200, 40);
    PreviouslyUsedPersonLabel->setGeometry(listLeft + 205, 44, wrapperWidth - listLeft - 205, 40);

    const int listTop = 96;
    // Whole rows only: the last one never shows half.
    const int rows = std::max(1, (h - listTop - ListHeaderHeight - 4) / RowHeight);
    // The 4 pixels are the list's 2-pixel border above and below.
    const int listHeight = ListHeaderHeight + rows * RowHeight + 4;
    GroupsListView->setGeometry(listLeft, listTop, listWidth, listHeight);
    PersonsListView->setGeometry(listLeft, listTop, listWidth, listHeight);
    // The group scroller sits a pixel higher than the person scroller, level with the frame.
    GroupScrollerPanel->setGeometry(listLeft + listWidth + 6, listTop - 1, kScrollerWidth, listHeight + 1);
    PersonScrollerPanel->setGeometry(listLeft + listWidth + 6, listTop, kScrollerWidth, listHeight);
    for (QFrame *panel : {GroupScrollerPanel, PersonScrollerPanel}) {
        for (TScroller *scroller : panel->findChildren<TScroller *>()) {
            // Both scrollers sit 1 pixel into their panel with a track 2 pixels shorter than it,
            // the same placement MakeScroller gives new ones.
            scroller->move(0, 1);
            scroller->SetTrackHeight(panel->height() - 2);
        }
    }

    // The information boxes start after the scroller and a 24-pixel gap. Compact: 20 + 500 + 6 +
    // 40 + 24 = 590, leaving 980 − 590 = 390 pixels of width; wide: 670, leaving 510.
    const int boxLeft = listLeft + listWidth + 6 + kScrollerWidth + 24;
    const int boxWidth = wrapperWidth - boxLeft;
    const int boxHeight = std::min(listHeight, 330);
    // Raised 16 pixels and made 16 pixels taller to cover the style sheet's title margin. The
    // frame then starts level with the list's top and is at most 330 pixels high.
    GroupInformationGroupBox->setGeometry(boxLeft, listTop - 16, boxWidth, boxHeight + 16);
    GroupInfoNameLabel->setGeometry(16, 30, boxWidth - 32, 40);
    GroupInfoAdditionalLabel->setGeometry(16, 74, boxWidth - 32, 70);
    // The contact box fills what is left of the box below 150 pixels.
    GroupContactGroupBox->setGeometry(12, 150, boxWidth - 24, boxHeight - 150);
    GroupInfoContactNameLabel->setGeometry(14, 30, boxWidth - 52, 34);
    GroupInfoContactPhoneLabel->setGeometry(14, 66, boxWidth - 52, 34);
    GroupInfoContactEmailLabel->setGeometry(14, 102, boxWidth - 52, 34);

    PersonInformationGroupBox->setGeometry(boxLeft, listTop - 16, boxWidth, boxHeight + 16);
    PersonInfoNameLabel->setGeometry(16, 30, boxWidth - 32, 44);
    PersonInfoAgeLabel->setGeometry(16, 84, boxWidth - 150, 38);
    PersonInfoWeightLabel->setGeometry(16, 128, boxWidth - 150, 38);
    PersonInfoHeightLabel->setGeometry(16, 172, boxWidth - 150, 38);
    GenderImage->setGeometry(boxWidth - 120, 84, 100, 100);
}

void TSelectionForm::SettingsPanelResize()
{
    const int h = SettingsPanel->height();
    const int labelWidth = m_compact ? 200 : 230;
    const int editWidth = m_compact ? 130 : 150;
    // Wide enough for a label, then either an edit or the two 90-pixel cooldown buttons with their
    // 5-pixel gap, with 10-pixel spacing: compact 200 + 10 + 190 + 10 = 410.
    const int personalWidth = labelWidth + 10 + 2 * 95 + 10;
    QWidget *personal = PersonalSettingsWrapperPanel;
    personal->setGeometry(0, 0, personalWidth, h);
    int y = 40;
    for (auto [label, edit] : {std::pair<QLabel *, QLineEdit *>{TargetSpeedLabel, SpeedEdit}, {MaxHrLabel, HREdit},
                               {SeatHeightLabel, SeatEdit}}) {
        label->setGeometry(0, y, labelWidth, 60);
        // Long captions wrap onto a second line within the 60-pixel height.
        label->setWordWrap(true);
        edit->setGeometry(labelWidth + 10, y, editWidth, 60);
        // Rows are 76 pixels apart: the edits sit at 40, 116 and 192, and the cooldown row at 268.
        y += 76;
    }
    CooldownLabel->setGeometry(0, y, labelWidth, 60);
    CooldownYesSpeedButton->setGeometry(labelWidth + 10, y, 90, 60);
    CooldownNoSpeedButton->setGeometry(labelWidth + 10 + 95, y, 90, 60);

    // ProtocolSettingsWrapperPanel's own position and size are not set here.
    ProtocolTextLabel->setGeometry(0, 0, 560, 36);
    // The four protocol panels share one rectangle below the 36-pixel heading.
    const int panelTop = 40;
    // Astrand
    AstrandSettingsPanel->setGeometry(0, panelTop, 560, h - panelTop);
    AstrandAutomaticTextLabel->setGeometry(0, 0, 540, 36);
    AstrandAutomaticYesSpeedButton->setGeometry(0, 40, 120, 60);
    AstrandAutomaticNoSpeedButton->setGeometry(130, 40, 120, 60);
    AstrandFitnessGroupBox->setGeometry(0, 116, 540, 106);
    int x = 12;
    for (QPushButton *b :
         {PoorFitnessSpeedButton, AverageFitnessSpeedButton, GoodFitnessSpeedButton, ExcellentFitnessSpeedButton}) {
        b->setGeometry(x, 34, 122, 60);
        x += 130;
    }
    // Custom protocol
    const int listHeight = 260;
    const int infoWidth = m_compact ? 250 : 300;
    // Holds the 260-pixel list, the scroller at 266 and the information box at 320, with 4 pixels
    // to spare.
    CustomSettingsPanel->setGeometry(0, panelTop, 320 + infoWidth + 4, h - panelTop);
    CustomProtocolListView->setGeometry(0, 0, 260, listHeight);
    ProtocolScrollerPanel->setGeometry(266, 0, kScrollerWidth, listHeight);
    CustomProtocolInfoGroupBox->setGeometry(320, -16 + 16, infoWidth, listHeight);
    ProtocolNameLabel->setGeometry(12, 26, infoWidth - 24, 22);
    CustomProtocolNameEdit->setGeometry(12, 48, infoWidth - 24, 34);
    ProtocolCreatorLabel->setGeometry(12, 86, infoWidth - 24, 22);
    CustomProtocolCreatorEdit->setGeometry(12, 108, infoWidth - 24, 34);
    ProtocolDescriptionLabel->setGeometry(12, 146, infoWidth - 24, 22);
    // The description fills the box below its label and ends 12 pixels short of the box's bottom:
    // 168 + (260 − 180) = 248.
    CustomProtocolDescriptionMemo->setGeometry(12, 168, infoWidth - 24, listHeight - 180);
    const int drawWidth = 320 + infoWidth;
    CustomProtocolDrawGroupBox->setGeometry(0, listHeight + 8, drawWidth, 106);
    // Three equal buttons with 12-pixel margins and two 8-pixel gaps. A compact width of 570 gives
    // (570 − 40) / 3 = 176, placed at 12, 196 and 380.
    const int drawButton = (drawWidth - 24 - 16) / 3;
    x = 12;
    for (QPushButton *b : {CustomProtocolDontDrawSpeedButton, CustomProtocolDrawAdvanceSpeedButton,
                           CustomProtocolWholeDrawSpeedButton}) {
        b->setGeometry(x, 34, drawButton, 60);
        x += drawButton + 8;
    }
    // Unlike the person page's scrollers, this track takes the panel's full height.
    for (TScroller *scroller : ProtocolScrollerPanel->findChildren<TScroller *>())
        scroller->SetTrackHeight(ProtocolScrollerPanel->height());
    // PWC
    PWCSettingsPanel->setGeometry(0, panelTop, 560, h - panelTop);
    const QList<QPushButton *> pwcRows[3] = {
        {PWC130SpeedButton, PWC150SpeedButton, PWC170SpeedButton},
        {PWCIncrease15SpeedButton, PWCIncrease25SpeedButton, PWCIncrease50SpeedButton},
        {PWCStart0SpeedButton, PWCStart25SpeedButton, PWCStart50SpeedButton, PWCStart100SpeedButton,
         PWCStart150SpeedButton}};
    QLabel *pwcLabels[3] = {PWCTestTypeLabel, PWCIncreaseLabel, PWCStartWorkloadLabel};
    y = 0;
    for (int row = 0; row < 3; ++row) {
        pwcLabels[row]->setGeometry(0, y, 540, 32);
        x = 0;
        for (QPushButton *b : pwcRows[row]) {
            // The five start buttons, 100 pixels wide at a 108-pixel step, end at 532 within the
            // 560-pixel panel; the three rows start at 0, 104 and 208.
            b->setGeometry(x, y + 34, 100, 58);
            x += 108;
        }
        y += 104;
    }
    // Manual
    ManualSettingsPanel->setGeometry(0, panelTop, 560, h - panelTop);
    ManualModeLabel->setGeometry(0, 0, 540, 32);
    const QList<QPushButton *> manual = {ManualPowerWLabel, ManualPowerKpmLabel, ManualForceLabel, ManualVO2Label,
                                         ManualHRLabel};
    // Three buttons per row: the first three at y 40 and x 0, 184 and 368, the last two at y 112.
    for (int i = 0; i < manual.size(); ++i)
        manual[i]->setGeometry((i % 3) * 184, 40 + (i / 3) * 72, 176, 64);

    // Called after the form's own placements, so nothing it sets in this pass is overwritten by
    // them.
    m_ctrl->LayOutSettingsPage();
}

void TSelectionForm::PositionPanelResize()
{
    // The caption's width plus 58 pixels of padding; a 500-pixel caption gives a 558-pixel button,
    // centred in the band.
    const int width = QFontMetrics(SkipButton->font()).horizontalAdvance(SkipButton->text()) + 18 + 40;
    SkipButton->setGeometry((PositionPanel->width() - width) / 2, 4, width, 56);
}

// ---- events --------------------------------------------------------------------------

void TSelectionForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows, such as a restore by the window system, skip the setup and the fade-in.
    if (!event->spontaneous())
        FormShow();
}

void TSelectionForm::FormShow()
{
    // Setup runs before the skip button is measured.
    m_ctrl->SetupForm();
    // The skip button's width follows its translated caption.
    PositionPanelResize();
    if (m_ctrl->SkipAllowed()) {
        SkipButton->show();
        // The previous choice is preselected only when skipping is allowed.
        m_ctrl->PreselectPreviousChoice();
    }
    if (m_fade)
        m_fade->FadeIn();
}

void TSelectionForm::FormClose()
{
    // Blocks until the fade-out ends, then hides the widget; the widget itself is kept.
    if (m_fade)
        m_fade->FadeOutAndWait();
    hide();
}

bool TSelectionForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release on one of the five watched widgets is taken. It is consumed, so
    // the edit or label does not also handle it.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == SpeedEdit)
            SpeedEditClick();
        else if (watched == HREdit)
            HREditClick();
        else if (watched == SeatEdit)
            SeatEditClick();
        else if (watched == LastCreatedPersonLabel)
            LastCreatedPersonLabelClick();
        else if (watched == PreviouslyUsedPersonLabel)
            PreviouslyUsedPersonLabelClick();
        else
            return QWidget::eventFilter(watched, event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- handlers ------------------------------------------------------------------------

void TSelectionForm::HomeImageClick()
{
    m_ctrl->GoHome();
}

void TSelectionForm::BackImageClick()
{
    m_ctrl->Back();
}

void TSelectionForm::ProceedImageClick()
{
    m_ctrl->Proceed();
}

void TSelectionForm::SkipButtonClick()
{
    m_ctrl->Skip();
}

void TSelectionForm::SelectProtocolOnClick(int tag)
{
    m_ctrl->ShowProtocolType(tag);
    // One tap picks the protocol type and moves on to the next step.
    m_ctrl->Proceed();
}

void TSelectionForm::LastCreatedPersonLabelClick()
{
    m_ctrl->SelectLastCreatedPerson();
}

void TSelectionForm::PreviouslyUsedPersonLabelClick()
{
    m_ctrl->SelectPreviousPerson();
}

void TSelectionForm::GroupsListViewClick()
{
    QTreeWidgetItem *item = GroupsListView->currentItem();
    // A tap beside the rows selects nothing.
    if (item == nullptr || !item->isSelected())
        return;
    // The first tap on a row shows the group's details and remembers the row; a second tap on the
    // same row takes the group and hides the information box. The row's UserRole data holds the
    // group's address.
    if (item != LastTappedGroup) {
        m_ctrl->ShowGroupDetails(reinterpret_cast<CKytGroup *>(item->data(0, Qt::UserRole).value<quintptr>()));
        // The scroller's callback sets this too, so a tap on a row reached by scrolling takes the
        // group at once.
        LastTappedGroup = item;
        return;
    }
    m_ctrl->TakeSelectedGroup();
    GroupInformationGroupBox->hide();
}

void TSelectionForm::PersonsListViewClick()
{
    QTreeWidgetItem *item = PersonsListView->currentItem();
    if (item == nullptr || !item->isSelected())
        return;
    // Same two-tap rule as the group list; the second tap also moves on to the next step.
    if (item != LastTappedPerson) {
        m_ctrl->ShowPersonDetails(reinterpret_cast<CKytPerson *>(item->data(0, Qt::UserRole).value<quintptr>()));
        LastTappedPerson = item;
        return;
    }
    m_ctrl->TakeSelectedPerson();
    m_ctrl->Proceed();
    PersonInformationGroupBox->hide();
}

void TSelectionForm::PersonsListViewColumnClick()
{
    m_ctrl->FillGroupList();
}

void TSelectionForm::CustomProtocolListViewChange()
{
    m_ctrl->ShowCustomProtocol();
}

void TSelectionForm::SpeedEditClick()
{
    EnterNumber(SpeedEdit, "_TargetSpeed");
}

void TSelectionForm::HREditClick()
{
    EnterNumber(HREdit, "_MaxHR");
}

void TSelectionForm::SeatEditClick()
{
    EnterNumber(SeatEdit, "_SeatHeight");
}

void TSelectionForm::EnterNumber(QLineEdit *edit, const char *headerKey)
{
    // Seat bounds are the default; the pedal rate and the heart rate have their own.
    int lowest = SelectionBounds::MinSeat;
    int highest = SelectionBounds::MaxSeat;
    if (edit == SpeedEdit) {
        lowest = SelectionBounds::MinRpm;
        highest = SelectionBounds::MaxRpm;
    } else if (edit == HREdit) {
        lowest = SelectionBounds::MinHeartRate;
        highest = SelectionBounds::MaxHeartRate;
    }
    // The entry starts from the edit's number, or 0 if its text is not a number. Its heading is
    // the translated text, which is empty when the context is missing.
    const int value = m_ctrl->EnterNumber(edit->text().toInt(), Text(headerKey));
    // A pedal rate or heart-rate limit outside what a test can use never reaches it.
    edit->setText(QString::number(std::clamp(value, lowest, highest)));
}

// ---- scrollers -----------------------------------------------------------------------

int TSelectionForm::VisibleRows(const QTreeWidget *list)
{
    const int header = list->isHeaderHidden() ? 0 : ListHeaderHeight;
    // The rows that fit below the header inside the 4 pixels of border, at least 1, so a very
    // short list still counts one row.
    return std::max(1, (list->height() - header - 4) / RowHeight);
}

TScroller *TSelectionForm::MakeScroller(QFrame *panel)
{
    auto *scroller = new TScroller(panel);
    // Made after the page was shown: a new child shows only when told.
    scroller->show();
    // One pixel down and 2 pixels shorter than the panel, matching what PersonPanelResize does on
    // later resizes.
    scroller->move(0, 1);
    scroller->SetTrackHeight(panel->height() - 2);
    // The panel takes the scroller's own width, which may differ from kScrollerWidth.
    panel->resize(scroller->width(), panel->height());
    return scroller;
}

void TSelectionForm::SetUpGroupScroller()
{
    const int count = GroupsListView->topLevelItemCount();
    // All rows fit, so no scroller is needed; any existing one stays hidden with its panel.
    if (count <= VisibleRows(GroupsListView)) {
        GroupScrollerPanel->hide();
        return;
    }
    // Made once and reused by later fills; only its range, position and callback are reset.
    if (!m_groupScroller) {
        m_groupScroller = MakeScroller(GroupScrollerPanel);
        m_groupScroller->setObjectName(QStringLiteral("GroupScroller"));
    }
    GroupScrollerPanel->show();
    // Scroller positions are row indices: 12 groups give a range from 0 to 11.
    m_groupScroller->SetMaximum(count - 1);
    m_groupScroller->SetPosition(0);
    // Replaces any earlier callback. Scrolling selects the row, brings it into view and shows its
    // details as a first tap would, so the next tap on that row takes the group.
    m_groupScroller->SetOnScroll([this](int position) {
        QTreeWidgetItem *item = GroupsListView->topLevelItem(position);
        // topLevelItem gives null for a position past the last row, and such a position is
        // ignored.
        if (!item)
            return;
        GroupsListView->setCurrentItem(item);
        GroupsListView->scrollToItem(item);
        m_ctrl->ShowGroupDetails(reinterpret_cast<CKytGroup *>(item->data(0, Qt::UserRole).value<quintptr>()));
        LastTappedGroup = item;
    });
}

void TSelectionForm::SetUpPersonScroller()
{
    // Works as SetUpGroupScroller does, for the person list.
    const int count = PersonsListView->topLevelItemCount();
    if (count <= VisibleRows(PersonsListView)) {
        PersonScrollerPanel->hide();
        return;
    }
    if (!m_personScroller) {
        m_personScroller = MakeScroller(PersonScrollerPanel);
        m_personScroller->setObjectName(QStringLiteral("PersonScroller"));
    }
    PersonScrollerPanel->show();
    m_personScroller->SetMaximum(count - 1);
    m_personScroller->SetPosition(0);
    m_personScroller->SetOnScroll([this](int position) {
        QTreeWidgetItem *item = PersonsListView->topLevelItem(position);
        if (!item)
            return;
        PersonsListView->setCurrentItem(item);
        PersonsListView->scrollToItem(item);
        m_ctrl->ShowPersonDetails(reinterpret_cast<CKytPerson *>(item->data(0, Qt::UserRole).value<quintptr>()));
        LastTappedPerson = item;
    });
}

void TSelectionForm::SetUpProtocolScroller()
{
    // Unlike the other two, this scroller is not hidden when all protocols fit, and it sits at the
    // panel's top with the panel's full height.
    if (!m_protocolScroller) {
        m_protocolScroller = new TScroller(ProtocolScrollerPanel);
        m_protocolScroller->setObjectName(QStringLiteral("ProtocolScroller"));
        m_protocolScroller->show();
    }
    m_protocolScroller->move(0, 0);
    m_protocolScroller->SetTrackHeight(ProtocolScrollerPanel->height());
    ProtocolScrollerPanel->resize(m_protocolScroller->width(), ProtocolScrollerPanel->height());
    m_protocolScroller->SetMaximum(CustomProtocolListView->topLevelItemCount() - 1);
    m_protocolScroller->SetPosition(0);
    m_protocolScroller->SetOnScroll([this](int position) {
        // Setting the current row fires currentItemChanged, which shows the protocol's details.
        if (QTreeWidgetItem *item = CustomProtocolListView->topLevelItem(position)) {
            CustomProtocolListView->setCurrentItem(item);
            CustomProtocolListView->scrollToItem(item);
        }
    });
}

// ---- helpers -------------------------------------------------------------------------

void TSelectionForm::ShowHelp()
{
    QString help;
    // Empty with no chosen group, the group's name alone without a chosen person, otherwise e.g.
    // "Group: First Last".
    if (CKytGroup *group = m_ctrl->ChosenGroup()) {
        help = group->Name;
        if (CKytPerson *person = m_ctrl->ChosenPerson())
            help += QStringLiteral(": ") + person->FirstName + QLatin1Char(' ') + person->LastName;
    }
    HelpLabel->setText(help);
}

// The values match the draw buttons' tags; with none checked the result is 1, "In advance".
int TSelectionForm::WorkloadDrawMode() const
{
    if (CustomProtocolDontDrawSpeedButton->isChecked())
        return 0;
    if (CustomProtocolWholeDrawSpeedButton->isChecked())
        return 2;
    return 1;
}

QPushButton *TSelectionForm::PressedOf(const std::initializer_list<QPushButton *> &group)
{
    // The first checked button in the given order, or null when none is checked.
    for (QPushButton *button : group)
        if (button->isChecked())
            return button;
    return nullptr;
}

int TSelectionForm::TagOf(const QWidget *button)
{
    // A null button gives 0, the same as a button tagged 0 or one without the property.
    return button ? button->property("Tag").toInt() : 0;
}
