#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

class CKytSelectionCtrl;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFadeThread;
class TImageButton;
class TPicture;
class TScroller;

// The page of the selection wizard: the protocol buttons (page 1), the group and person
// lists with their information boxes (page 2) and the test settings (page 3), with the
// step summary on top and the navigation pictures below. Its controller switches the
// pages and fills the lists; the form lays itself out for the window's size and sends
// its events to the controller.
//
// Controls are named as their texts' keys (context "SelectionForm"). Toggle buttons are
// checkable buttons in exclusive groups; a button's "Tag" property is its value.
class TSelectionForm : public QWidget
{
    Q_OBJECT

public:
    // The list rows: high enough for a finger.
    static constexpr int RowHeight = 44;
    static constexpr int ListHeaderHeight = 40;

    TSelectionForm(QWidget *owner, CKytSelectionCtrl *controller);
    ~TSelectionForm() override;

    // The controls that take their caption from the texts.
    static QStringList TranslatedNames();

    void ShowHelp();
    // 0 do not draw, 1 draw in advance, 2 draw the whole protocol.
    int WorkloadDrawMode() const;
    void SetUpGroupScroller();
    void SetUpPersonScroller();
    void SetUpProtocolScroller();
    // The rows a list shows without scrolling.
    static int VisibleRows(const QTreeWidget *list);

    // Handlers (public: tests and the controller run them as a tap would).
    void HomeImageClick();
    void BackImageClick();
    void ProceedImageClick();
    void SkipButtonClick();
    void SelectProtocolOnClick(int tag);
    void LastCreatedPersonLabelClick();
    void PreviouslyUsedPersonLabelClick();
    void GroupsListViewClick();
    void PersonsListViewClick();
    void PersonsListViewColumnClick();
    void CustomProtocolListViewChange();
    void SpeedEditClick();
    void HREditClick();
    void SeatEditClick();

    // Fades out, waiting for the fade while processing messages, and hides the page.
    void FormClose();

    TFadeThread *FadeThread() const { return m_fade.get(); }
    TScroller *GroupScroller() const { return m_groupScroller; }
    TScroller *PersonScroller() const { return m_personScroller; }
    TScroller *ProtocolScroller() const { return m_protocolScroller; }

    QTreeWidgetItem *LastTappedGroup = nullptr;
    QTreeWidgetItem *LastTappedPerson = nullptr;

    // TopPanel
    QFrame *TopPanel = nullptr;
    QLabel *HeadLabel = nullptr;
    QLabel *HelpLabel = nullptr;
    TImageButton *HomeImage = nullptr;
    // SummaryPanel
    QFrame *SummaryPanel = nullptr;
    QLabel *ProLabel = nullptr;
    QLabel *PerLabel = nullptr;
    QLabel *SetLabel = nullptr;
    // PositionPanel
    QFrame *PositionPanel = nullptr;
    QLabel *LocationLabel = nullptr;
    QPushButton *SkipButton = nullptr;
    // BottomPanel
    QFrame *BottomPanel = nullptr;
    QFrame *BottomWrapperPanel = nullptr;
    TImageButton *BackImage = nullptr;
    TImageButton *ProceedImage = nullptr;
    // Page 1
    QFrame *ProtocolPanel = nullptr;
    QFrame *ProtocolWrapperPanel = nullptr;
    QPushButton *AstrandButton = nullptr;
    QPushButton *YMCAButton = nullptr;
    QPushButton *WHOButton = nullptr;
    QPushButton *CustomButton = nullptr;
    QPushButton *PWCButton = nullptr;
    QPushButton *ManualButton = nullptr;
    // Page 2
    QFrame *PersonPanel = nullptr;
    QFrame *PersonWrapperPanel = nullptr;
    QLabel *LastCreatedPersonTextLabel = nullptr;
    QLabel *LastCreatedPersonLabel = nullptr;
    QLabel *PreviouslyUsedPersonTextLabel = nullptr;
    QLabel *PreviouslyUsedPersonLabel = nullptr;
    QTreeWidget *GroupsListView = nullptr;
    QFrame *GroupScrollerPanel = nullptr;
    QTreeWidget *PersonsListView = nullptr;
    QFrame *PersonScrollerPanel = nullptr;
    QGroupBox *GroupInformationGroupBox = nullptr;
    QLabel *GroupInfoNameLabel = nullptr;
    QLabel *GroupInfoAdditionalLabel = nullptr;
    QGroupBox *GroupContactGroupBox = nullptr;
    QLabel *GroupInfoContactNameLabel = nullptr;
    QLabel *GroupInfoContactPhoneLabel = nullptr;
    QLabel *GroupInfoContactEmailLabel = nullptr;
    QGroupBox *PersonInformationGroupBox = nullptr;
    QLabel *PersonInfoNameLabel = nullptr;
    QLabel *PersonInfoAgeLabel = nullptr;
    QLabel *PersonInfoWeightLabel = nullptr;
    QLabel *PersonInfoHeightLabel = nullptr;
    TPicture *GenderImage = nullptr;
    // Page 3
    QFrame *SettingsPanel = nullptr;
    QFrame *SettingsWrapperPanel = nullptr;
    QFrame *PersonalSettingsWrapperPanel = nullptr;
    QLabel *TargetSpeedLabel = nullptr;
    QLineEdit *SpeedEdit = nullptr;
    QLabel *MaxHrLabel = nullptr;
    QLineEdit *HREdit = nullptr;
    QLabel *SeatHeightLabel = nullptr;
    QLineEdit *SeatEdit = nullptr;
    QLabel *CooldownLabel = nullptr;
    QPushButton *CooldownYesSpeedButton = nullptr;
    QPushButton *CooldownNoSpeedButton = nullptr;
    QFrame *ProtocolSettingsWrapperPanel = nullptr;
    QLabel *ProtocolTextLabel = nullptr;
    QFrame *AstrandSettingsPanel = nullptr;
    QLabel *AstrandAutomaticTextLabel = nullptr;
    QPushButton *AstrandAutomaticYesSpeedButton = nullptr;
    QPushButton *AstrandAutomaticNoSpeedButton = nullptr;
    QGroupBox *AstrandFitnessGroupBox = nullptr;
    QPushButton *PoorFitnessSpeedButton = nullptr;
    QPushButton *AverageFitnessSpeedButton = nullptr;
    QPushButton *GoodFitnessSpeedButton = nullptr;
    QPushButton *ExcellentFitnessSpeedButton = nullptr;
    QFrame *CustomSettingsPanel = nullptr;
    QTreeWidget *CustomProtocolListView = nullptr;
    QFrame *ProtocolScrollerPanel = nullptr;
    QGroupBox *CustomProtocolInfoGroupBox = nullptr;
    QLabel *ProtocolNameLabel = nullptr;
    QLineEdit *CustomProtocolNameEdit = nullptr;
    QLabel *ProtocolCreatorLabel = nullptr;
    QLineEdit *CustomProtocolCreatorEdit = nullptr;
    QLabel *ProtocolDescriptionLabel = nullptr;
    QPlainTextEdit *CustomProtocolDescriptionMemo = nullptr;
    QGroupBox *CustomProtocolDrawGroupBox = nullptr;
    QPushButton *CustomProtocolDontDrawSpeedButton = nullptr;
    QPushButton *CustomProtocolDrawAdvanceSpeedButton = nullptr;
    QPushButton *CustomProtocolWholeDrawSpeedButton = nullptr;
    QFrame *PWCSettingsPanel = nullptr;
    QLabel *PWCTestTypeLabel = nullptr;
    QPushButton *PWC130SpeedButton = nullptr;
    QPushButton *PWC150SpeedButton = nullptr;
    QPushButton *PWC170SpeedButton = nullptr;
    QLabel *PWCIncreaseLabel = nullptr;
    QPushButton *PWCIncrease15SpeedButton = nullptr;
    QPushButton *PWCIncrease25SpeedButton = nullptr;
    QPushButton *PWCIncrease50SpeedButton = nullptr;
    QLabel *PWCStartWorkloadLabel = nullptr;
    QPushButton *PWCStart0SpeedButton = nullptr;
    QPushButton *PWCStart25SpeedButton = nullptr;
    QPushButton *PWCStart50SpeedButton = nullptr;
    QPushButton *PWCStart100SpeedButton = nullptr;
    QPushButton *PWCStart150SpeedButton = nullptr;
    QFrame *ManualSettingsPanel = nullptr;
    QLabel *ManualModeLabel = nullptr;
    QPushButton *ManualPowerWLabel = nullptr;
    QPushButton *ManualPowerKpmLabel = nullptr;
    QPushButton *ManualForceLabel = nullptr;
    QPushButton *ManualVO2Label = nullptr;
    QPushButton *ManualHRLabel = nullptr;

    // The pressed button of a group of toggle buttons (one of the three PWC rows, the
    // fitness levels); null when none is.
    static QPushButton *PressedOf(const std::initializer_list<QPushButton *> &group);
    static int TagOf(const QWidget *button);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Build();
    void BuildTop();
    void BuildBottom();
    void BuildProtocolPage();
    void BuildPersonPage();
    void BuildSettingsPage();
    void FormShow();
    void LayOut();
    void ProtocolPanelResize();
    void PersonPanelResize();
    void SettingsPanelResize();
    void PositionPanelResize();
    void EnterNumber(QLineEdit *edit, const char *headerKey);
    TScroller *MakeScroller(QFrame *panel);

    CKytSelectionCtrl *m_ctrl;
    std::unique_ptr<TFadeThread> m_fade;
    TScroller *m_groupScroller = nullptr;
    TScroller *m_personScroller = nullptr;
    TScroller *m_protocolScroller = nullptr;
    bool m_compact = false;
};
