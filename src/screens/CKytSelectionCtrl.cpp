/*
 * Walks the user through the selection wizard: choose a test kind, then a group and a person, then
 * that person's test settings, keeping each choice in members that the main controller reads back
 * through the SelectionScreen getters. m_step records the page, Proceed acts on it, Back lowers it
 * by two and calls Proceed again, and Skip jumps to step 2 with the remembered person and
 * protocol. The environment supplies the data manager, settings, dialogs and today's date, and the
 * constructor fills any left empty. Each list item carries a raw pointer to its group, person or
 * protocol, stored and read back through Qt::UserRole.
 */
#include "screens/CKytSelectionCtrl.h"

#include "core/CKytConversions.h"
#include "core/CKytCustomProtocol.h"
#include "core/CKytGroup.h"
#include "core/CKytPerson.h"
#include "core/CKytSettings.h"
#include "core/CKytTouchCtrl.h"
#include "core/DayNumber.h"
#include "core/TestRecords.h"
#include "core/TextCtrl.h"
#include "datamanager/CKytBDataManager.h"
#include "screens/CMainCtrl.h"
#include "screens/SelectionDialogs.h"
#include "screens/TSelectionForm.h"
#include "testengine/CustomProtocol.h"
#include "widgets/PageGeometry.h"
#include "widgets/StoredText.h"
#include "widgets/TImageButton.h"
#include "widgets/TScroller.h"

#include <QCollator>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace {

// Form captions are looked up under this context; the controller's own messages (S) are looked up
// under the next one.
const QString FormContext = QStringLiteral("SelectionForm");
const QString CtrlContext = QStringLiteral("CKytSelectionControl");

// A valid test kind is 0 to 5, matching the enum below. Any other value means no protocol is
// chosen, such as the -1 that m_testKind starts with or a hand-edited PreviousProtocol.
bool IsKind(int32_t kind)
{
    return kind >= 0 && kind <= 5;
}

// OpenSettingsPage switches on these values; YMCA and WHO show only the personal settings, with no
// protocol panel.
enum Kind : int32_t { Astrand = 0, YMCA = 1, WHO = 2, Custom = 3, PWC = 4, Manual = 5 };

// Reads back a pointer stored by SetItemData; the caller must ask for the same T that was stored.
// A null item gives null.
template <class T>
T *ItemData(const QTreeWidgetItem *item)
{
    return item ? reinterpret_cast<T *>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

// The item holds only the address as a quintptr; it does not own the object.
template <class T>
void SetItemData(QTreeWidgetItem *item, T *data)
{
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
}

// Items sorted by caption as the user's language sorts them.
void FillSorted(QTreeWidget *list, std::vector<std::pair<QString, void *>> items)
{
    // Comparison ignores case and reads digit runs as numbers, so "Group 2" sorts before "Group
    // 10". stable_sort keeps captions that compare equal in the order the caller gave them.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::stable_sort(items.begin(), items.end(),
                     [&collator](const auto &a, const auto &b) { return collator.compare(a.first, b.first) < 0; });
    // Old items are removed first, so the list shows only the new items.
    list->clear();
    for (const auto &[caption, data] : items) {
        auto *item = new QTreeWidgetItem(list, QStringList{caption});
        SetItemData(item, data);
    }
}

// The text is trimmed before parsing; empty or non-numeric text takes the fallback, and the result
// is clamped. With heart-rate bounds 100..230: " 145 " gives 145, "abc" gives the fallback 150,
// and "300" gives 230.
int32_t NumberOr(const QLineEdit *edit, int32_t fallback, int32_t lowest, int32_t highest)
{
    bool ok = false;
    const int32_t value = edit->text().trimmed().toInt(&ok);
    return std::clamp(ok ? value : fallback, lowest, highest);
}

// Hidden controls count too: the Astrand fitness levels show and hide on the page.
int RightEdge(const QWidget *panel)
{
    int right = 0;
    for (const QWidget *child : panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        right = std::max(right, child->geometry().right() + 1);
    return right;
}

} // namespace

CKytSelectionCtrl::CKytSelectionCtrl(CMainCtrl &main, QWidget *owner, SelectionEnvironment environment)
    : m_main(main)
    , m_env(std::move(environment))
{
    // Each empty member takes the program's own. Tests can pass a fixed Today so that ages do not
    // depend on the clock.
    if (!m_env.Data)
        m_env.Data = CKytBDataManager::Instance();
    if (!m_env.Settings)
        m_env.Settings = &CKytSettings::Instance();
    if (!m_env.Dialogs)
        m_env.Dialogs = SelectionDialogs::Standard();
    if (!m_env.Today)
        m_env.Today = [] { return QDate::currentDate(); };
    // The form starts hidden and appears only through Show.
    m_form = new TSelectionForm(owner, this);
    m_form->hide();
    // The page fills the main window at every resolution, a maximised one too.
    if (owner)
        FillParent(m_form);
    m_step = 1;
}

CKytSelectionCtrl::~CKytSelectionCtrl()
{
    // m_form is a QPointer, so data() is null if the form was already destroyed, and the delete
    // then does nothing.
    delete m_form.data();
}

TSelectionForm *CKytSelectionCtrl::Form() const
{
    return m_form.data();
}

// A missing context gives an empty string instead of an exception, so a language file without
// these texts leaves messages blank.
QString CKytSelectionCtrl::S(const QString &key) const
{
    try {
        return TextCtrl::Instance().GetText(CtrlContext, key);
    } catch (const TextCtrl::EContextNotFound &) {
        return QString();
    }
}

// For example, kind 2 looks up "_ProtocolType2".
QString CKytSelectionCtrl::ProtocolName() const
{
    // No kind chosen looks up "_ProtocolType-1", which has no text.
    return S(QStringLiteral("_ProtocolType") + QString::number(m_testKind));
}

// Gives the last name, a space and the first name, plus the group name in parentheses when the
// person has a group.
QString CKytSelectionCtrl::PersonCaption(const CKytPerson &person) const
{
    QString caption = person.LastName + QLatin1Char(' ') + person.FirstName;
    if (person.Group)
        caption += QStringLiteral(" (") + person.Group->Name + QLatin1Char(')');
    return caption;
}

QDate CKytSelectionCtrl::Today() const
{
    return m_env.Today();
}

int32_t CKytSelectionCtrl::AgeOn(const CKytPerson &person, const QDate &day)
{
    // DateOfBirth is a day number, so it is converted to a date before the years are counted.
    return DayNumber::AgeInYears(DayNumber::ToDate(person.DateOfBirth), day);
}

CKytPerson *CKytSelectionCtrl::PreviousPerson() const
{
    // Gives null when the manager finds no person with the remembered ID.
    return m_env.Data->FindPersonById(m_env.Settings->PreviousUserID);
}

// ---- the screen ----------------------------------------------------------------------

void CKytSelectionCtrl::Show()
{
    // Every entry point checks the QPointer, because the form can be destroyed while this
    // controller still exists.
    if (!m_form)
        return;
    m_form->show();
    m_form->raise();
    // Both bottom panels are registered with the touch controller again on every Show.
    CKytTouchCtrl::Instance().RegisterWindow(m_form->BottomPanel, 0);
    CKytTouchCtrl::Instance().RegisterWindow(m_form->BottomWrapperPanel, 0);
}

void CKytSelectionCtrl::Hide()
{
    if (m_form)
        m_form->hide();
}

void CKytSelectionCtrl::ShowProceedHideSkip()
{
    ShowProceed();
    HideSkip();
}

void CKytSelectionCtrl::ShowProceed()
{
    if (m_form)
        m_form->ProceedImage->show();
}

void CKytSelectionCtrl::HideSkip()
{
    if (m_form)
        m_form->SkipButton->hide();
}

void CKytSelectionCtrl::CloseForm()
{
    if (m_form)
        m_form->FormClose();
}

void CKytSelectionCtrl::SetupForm()
{
    if (!m_form)
        return;
    TSelectionForm &f = *m_form;
    CKytPerson *newest = m_env.Data->GetNewestPerson();
    SetStoredText(f.LastCreatedPersonLabel, newest ? PersonCaption(*newest) : QString());

    // Skip and the previous group are reset on each setup, so they reflect the remembered person
    // as the data manager finds it now.
    m_skip = false;
    m_previousGroup = nullptr;
    CKytPerson *previous = PreviousPerson();
    SetStoredText(f.PreviouslyUsedPersonLabel, previous ? PersonCaption(*previous) : QString());
    if (previous) {
        m_previousGroup = previous->Group;
        // A remembered protocol no test exists for (a hand-edited file) offers no skip.
        const int32_t protocol = m_env.Settings->PreviousProtocol;
        if (IsKind(protocol)) {
            m_skip = true;
            // Choosing the remembered protocol here means a later Proceed at step 1 finds a valid
            // kind without another choice.
            m_testKind = protocol;
        }
    }

    const TextCtrl &texts = TextCtrl::Instance();
    // The first missing context stops the translating, so controls not yet reached, and the list
    // headers, keep their design captions.
    try {
        for (const QString &name : TSelectionForm::TranslatedNames())
            texts.TranslateControl(FormContext, f.findChild<QWidget *>(name));
        f.GroupsListView->setHeaderLabel(texts.GetText(FormContext, QStringLiteral("_GroupListViewColumn0")));
        f.PersonsListView->setHeaderLabel(texts.GetText(FormContext, QStringLiteral("_PersonsListViewColumn0")));
    } catch (const TextCtrl::EContextNotFound &) {
        // A language file without this form: the design captions stay.
    }
}

// Loads the remembered person, group and protocol into the current choice without changing m_step.
// Without both of them, the skip button is hidden instead.
void CKytSelectionCtrl::PreselectPreviousChoice()
{
    if (!m_form)
        return;
    CKytPerson *previous = PreviousPerson();
    const int32_t protocol = m_env.Settings->PreviousProtocol;
    if (!previous || !IsKind(protocol)) {
        m_form->SkipButton->hide();
        return;
    }
    m_person = previous;
    m_group = previous->Group;
    m_testKind = protocol;
    m_form->HeadLabel->setText(ProtocolName());
    m_form->ShowHelp();
}

void CKytSelectionCtrl::ShowProtocolType(int32_t kind)
{
    // An invalid kind is ignored, so m_testKind keeps its earlier value.
    if (!IsKind(kind) || !m_form)
        return;
    m_testKind = kind;
    m_form->LocationLabel->setText(ProtocolName());
}

// Shows "protocol | last first", and only once a person is chosen.
void CKytSelectionCtrl::ShowLocation()
{
    if (m_form && m_person)
        m_form->LocationLabel->setText(ProtocolName() + QStringLiteral(" | ") + m_person->LastName + QLatin1Char(' ')
                                       + m_person->FirstName);
}

// What Proceed does next depends on m_step; at step 2, with a person now set, it opens the
// settings page.
void CKytSelectionCtrl::SelectLastCreatedPerson()
{
    CKytPerson *newest = m_env.Data->GetNewestPerson();
    if (!newest)
        return;
    m_person = newest;
    m_group = newest->Group;
    ShowLocation();
    Proceed();
}

void CKytSelectionCtrl::SelectPreviousPerson()
{
    CKytPerson *previous = PreviousPerson();
    if (!previous)
        return;
    m_person = previous;
    m_group = previous->Group;
    ShowLocation();
    Proceed();
}

// ---- the pages -----------------------------------------------------------------------

void CKytSelectionCtrl::SetBold(int page)
{
    TSelectionForm &f = *m_form;
    int index = 1;
    for (QLabel *label : {f.ProLabel, f.PerLabel, f.SetLabel}) {
        QFont font = label->font();
        font.setBold(index == page);
        label->setFont(font);
        ++index;
    }
}

// Acts on m_step. At step 0 it shows the protocol page (step 1). At step 1 it needs a valid kind
// to reach the person page (step 2); otherwise it asks for one and, when skip is allowed,
// preselects the remembered choice. At step 2 it needs a person to open the settings page (step
// 3). At step 3 it finishes.
void CKytSelectionCtrl::Proceed()
{
    if (!m_form)
        return;
    TSelectionForm &f = *m_form;
    f.HeadLabel->setText(ProtocolName());
    f.ShowHelp();
    f.SkipButton->hide();
    switch (m_step) {
    case 0:
        ShowProtocolPage();
        break;
    case 1:
        if (IsKind(m_testKind)) {
            ShowPersonPage();
            FillGroupList();
            m_step = 2;
        } else {
            m_env.Dialogs->Notify(S(QStringLiteral("_SelectProtocol")));
            // PreselectPreviousChoice sets m_testKind from the remembered protocol, so the next
            // Proceed moves on.
            if (m_skip) {
                f.SkipButton->show();
                PreselectPreviousChoice();
            }
        }
        break;
    case 2:
        if (m_person) {
            OpenSettingsPage();
            break;
        }
        // Proceed takes what the visible list has selected, as two taps on it would.
        if (f.GroupsListView->isVisibleTo(&f) && f.GroupsListView->currentItem()
            && f.GroupsListView->currentItem()->isSelected()) {
            f.GroupsListViewClick();
            // m_form is checked again because the first tap can end with the form gone, which the
            // QPointer reports as null. The list is checked again because the first tap can switch
            // to the other list.
            if (m_form && f.GroupsListView->isVisibleTo(&f))
                f.GroupsListViewClick();
            // Returning here skips the "_SelectPerson" notice, because a tap took the selection.
            return;
        }
        if (f.PersonsListView->isVisibleTo(&f) && f.PersonsListView->currentItem()
            && f.PersonsListView->currentItem()->isSelected()) {
            f.PersonsListViewClick();
            if (m_form && f.PersonsListView->isVisibleTo(&f))
                f.PersonsListViewClick();
            return;
        }
        m_env.Dialogs->Notify(S(QStringLiteral("_SelectPerson")));
        break;
    case 3:
        FinishSettingsPage();
        break;
    default:
        break;
    }
}

// Sets m_step to 1, so the next Proceed checks the chosen kind.
void CKytSelectionCtrl::ShowProtocolPage()
{
    TSelectionForm &f = *m_form;
    SetBold(1);
    f.ProtocolPanel->show();
    f.PersonPanel->hide();
    f.SettingsPanel->hide();
    if (m_skip)
        f.SkipButton->show();
    PreselectPreviousChoice();
    f.ShowHelp();
    m_step = 1;
}

void CKytSelectionCtrl::ShowPersonPage()
{
    TSelectionForm &f = *m_form;
    SetBold(2);
    f.PersonPanel->show();
    f.ProtocolPanel->hide();
    f.SettingsPanel->hide();
}

// Shows the settings page for m_person, which must be set. Speed and seat come from the person's
// stored row, or 50 and 0 without one, and the page shows them clamped. The heart-rate field is
// 220 minus the age, clamped: age 40 gives 180, and age 150 gives 70, which is raised to 100.
bool CKytSelectionCtrl::OpenSettingsPage()
{
    TSelectionForm &f = *m_form;
    f.PersonsListView->hide();
    const int32_t age = AgeOn(*m_person, Today());
    CKytTestSettings stored;
    stored.SetPerson(m_person);
    int32_t speed = 50;
    int32_t seat = 0;
    if (m_env.Data->GetTestSettings(stored)) {
        speed = stored.RPM;
        seat = stored.SeatHeight;
    }
    using namespace SelectionBounds;
    // What another program stored may lie outside what a test can use; the page shows
    // what the test will get.
    f.SpeedEdit->setText(QString::number(std::clamp(speed, MinRpm, MaxRpm)));
    f.SeatEdit->setText(QString::number(std::clamp(seat, MinSeat, MaxSeat)));
    f.HREdit->setText(QString::number(std::clamp(220 - age, MinHeartRate, MaxHeartRate)));

    SetBold(3);
    f.SettingsPanel->show();
    f.ProtocolPanel->hide();
    f.PersonPanel->hide();
    for (QWidget *panel : {f.AstrandSettingsPanel, f.CustomSettingsPanel, f.PWCSettingsPanel, f.ManualSettingsPanel})
        panel->hide();
    // At most one protocol panel is shown; LayOutSettingsPage finds it by that.
    switch (m_testKind) {
    case Astrand: {
        f.AstrandSettingsPanel->show();
        const bool automatic = m_env.Settings->AstrandAutomatic;
        f.AstrandAutomaticYesSpeedButton->setChecked(automatic);
        f.AstrandAutomaticNoSpeedButton->setChecked(!automatic);
        f.AstrandFitnessGroupBox->setVisible(automatic);
        break;
    }
    case Custom:
        f.CustomSettingsPanel->show();
        FillCustomProtocolList();
        break;
    case PWC:
        f.PWCSettingsPanel->show();
        m_env.Dialogs->AskPwcApplicability(m_form);
        break;
    case Manual:
        f.ManualSettingsPanel->show();
        break;
    default:
        break;
    }
    // The form is checked again after the panel switch, which for PWC runs a dialog. If the form
    // is gone, the step stays as it was and nothing is remembered.
    if (!m_form)
        return false;
    m_step = 3;
    LayOutSettingsPage();
    // The person and protocol are remembered and saved when the page opens, not when it finishes,
    // so backing out later keeps them as the next skip.
    m_env.Settings->PreviousUserID = m_person->ID;
    m_env.Settings->PreviousProtocol = m_testKind;
    m_main.SaveSettings();
    f.ProceedImage->show();
    return true;
}

// Builds the test engine's CustomProtocol with a probe carrying the chosen protocol. A constructor
// that throws EInvalidProtocol marks the protocol unusable; other exceptions pass to the caller.
// It uses m_testSettings.RPM as it stands when called.
bool CKytSelectionCtrl::CustomProtocolRuns() const
{
    // The test engine is the judge: a protocol another program stored may be empty, have
    // a step of 0 s or a value above its mode's limit.
    CKytCustom probe(m_person);
    probe.SetProtocol(m_customProtocol);
    try {
        CustomProtocol test(std::string(), m_testSettings.RPM, probe, float(m_person->WeightKg()));
        return true;
    } catch (const CustomProtocol::EInvalidProtocol &) {
        return false;
    }
}

// For Custom, a chosen and runnable protocol is required; otherwise a notice is shown and the
// wizard stays on step 3. The edits are read through NumberOr with fallbacks of 0, 50 and 150.
bool CKytSelectionCtrl::FinishSettingsPage()
{
    TSelectionForm &f = *m_form;
    if (m_testKind == Custom) {
        if (!m_customProtocol) {
            m_env.Dialogs->Notify(S(QStringLiteral("_SelectCustomProtocol")));
            return false;
        }
        if (!CustomProtocolRuns()) {
            m_env.Dialogs->Notify(S(QStringLiteral("_InvalidProtocol")));
            return false;
        }
    }
    using namespace SelectionBounds;
    CKytTestSettings &r = m_testSettings;
    r.SetPerson(m_person);
    r.SetSeatHeight(NumberOr(f.SeatEdit, 0, MinSeat, MaxSeat));
    r.SetRPM(NumberOr(f.SpeedEdit, 50, MinRpm, MaxRpm));
    r.SetMaxHeartRate(NumberOr(f.HREdit, 150, MinHeartRate, MaxHeartRate));
    const bool automatic = f.AstrandAutomaticYesSpeedButton->isChecked();
    r.SetAstrandAutomatic(automatic);
    // A fitness level is set only when automatic is checked and a level button is pressed;
    // otherwise m_testSettings keeps its earlier level.
    if (automatic) {
        if (QPushButton *level = TSelectionForm::PressedOf({f.PoorFitnessSpeedButton, f.AverageFitnessSpeedButton,
                                                            f.GoodFitnessSpeedButton, f.ExcellentFitnessSpeedButton}))
            r.SetAstrandFitnessLevel(TSelectionForm::TagOf(level));
    }
    r.SetWorkloadDrawMode(f.WorkloadDrawMode());
    // When no button of a group is pressed, the value already in m_testSettings stays, including
    // one set through the public setters.
    if (QPushButton *b = TSelectionForm::PressedOf({f.PWC130SpeedButton, f.PWC150SpeedButton, f.PWC170SpeedButton}))
        r.SetHRLimit(TSelectionForm::TagOf(b));
    if (QPushButton *b = TSelectionForm::PressedOf(
            {f.PWCIncrease15SpeedButton, f.PWCIncrease25SpeedButton, f.PWCIncrease50SpeedButton}))
        r.SetIncreaseWatt(TSelectionForm::TagOf(b));
    if (QPushButton *b = TSelectionForm::PressedOf({f.PWCStart0SpeedButton, f.PWCStart25SpeedButton,
                                                    f.PWCStart50SpeedButton, f.PWCStart100SpeedButton,
                                                    f.PWCStart150SpeedButton}))
        r.SetStartWatt(TSelectionForm::TagOf(b));
    r.SetCooldown(f.CooldownYesSpeedButton->isChecked());
    m_env.Settings->AstrandAutomatic = automatic;
    m_env.Settings->Cooldown = f.CooldownYesSpeedButton->isChecked();
    StoreTestSettings();
    m_main.SaveSettings();
    // Storing and saving come before NextStep, so the test screen finds the row and the settings
    // file already written.
    m_main.NextStep();
    return true;
}

// With a stored row, only seat and RPM are changed, and every other field of that row stays as it
// was. Without a row, the whole m_testSettings is inserted, with ramp protocol ID 0.
void CKytSelectionCtrl::StoreTestSettings()
{
    CKytTestSettings stored;
    stored.SetPerson(m_person);
    if (m_env.Data->GetTestSettings(stored)) {
        // The ramp protocol belongs to another program's test: kept as it is.
        stored.SetSeatHeight(m_testSettings.SeatHeight);
        stored.SetRPM(m_testSettings.RPM);
        m_env.Data->UpdateTestSettings(stored);
    } else {
        CKytTestSettings row = m_testSettings;
        row.SetRampProtocolID(0);
        m_env.Data->InsertTestSettings(row);
    }
}

void CKytSelectionCtrl::Back()
{
    if (!m_form)
        return;
    TSelectionForm &f = *m_form;
    // While the person list is shown, Back returns to the group list and leaves the step
    // unchanged.
    if (f.PersonInformationGroupBox->isVisibleTo(&f)) {
        FillGroupList();
        return;
    }
    // Lowering by two and then calling Proceed lands one page back: step 3 becomes 1, and Proceed
    // shows the person page (step 2). Step 2 becomes 0, and Proceed shows the protocol page. Step
    // 1 becomes -1, which is set to 0 before going home.
    m_step -= 2;
    if (m_step < 0) {
        m_step = 0;
        CloseForm();
        m_main.GoHome();
        return;
    }
    Proceed();
}

void CKytSelectionCtrl::GoHome()
{
    // With step 0, the next Proceed starts at the protocol page.
    m_step = 0;
    CloseForm();
    m_main.GoHome();
}

// Both a remembered person and a valid protocol are required; setting step 2 with the person
// chosen makes Proceed open the settings page directly.
void CKytSelectionCtrl::Skip()
{
    CKytPerson *previous = PreviousPerson();
    const int32_t protocol = m_env.Settings->PreviousProtocol;
    if (!previous || !IsKind(protocol))
        return;
    m_step = 2;
    m_person = previous;
    m_group = previous->Group;
    m_testKind = protocol;
    Proceed();
}

// ---- lists ---------------------------------------------------------------------------

void CKytSelectionCtrl::FillGroupList()
{
    if (!m_form)
        return;
    TSelectionForm &f = *m_form;
    f.GroupsListView->show();
    f.GroupScrollerPanel->show();
    f.PersonsListView->hide();
    f.PersonScrollerPanel->hide();
    f.PersonInformationGroupBox->hide();
    f.GroupInformationGroupBox->hide();
    // Last-tapped marks are cleared so that a later tap does not count against an item from the
    // previous list.
    f.LastTappedGroup = nullptr;
    f.LastTappedPerson = nullptr;

    std::vector<std::pair<QString, void *>> items;
    // Groups are walked with the manager's FirstGroup/NextGroup pair until null; each caption is
    // the name with its member count in parentheses.
    for (CKytGroup *g = m_env.Data->FirstGroup(); g != nullptr; g = m_env.Data->NextGroup())
        items.emplace_back(g->Name + QStringLiteral(" (") + QString::number(g->Persons().size()) + QLatin1Char(')'),
                           g);
    FillSorted(f.GroupsListView, std::move(items));
    f.SetUpGroupScroller();

    // m_previousGroup comes from SetupForm. The matching item is made current, scrolled to and
    // tapped once, as the user would tap it.
    if (!m_previousGroup)
        return;
    for (int i = 0; i < f.GroupsListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = f.GroupsListView->topLevelItem(i);
        if (ItemData<CKytGroup>(item) != m_previousGroup)
            continue;
        f.GroupsListView->setCurrentItem(item);
        f.GroupsListView->scrollToItem(item);
        if (f.GroupScroller())
            f.GroupScroller()->SetPosition(i);
        f.GroupsListViewClick();
        break;
    }
}

void CKytSelectionCtrl::ShowGroupDetails(CKytGroup *group)
{
    if (!m_form || !group)
        return;
    TSelectionForm &f = *m_form;
    f.GroupInformationGroupBox->show();
    f.PersonInformationGroupBox->hide();
    SetStoredText(f.GroupInfoNameLabel, group->Name);
    SetStoredText(f.GroupInfoAdditionalLabel, group->AdditionalInfo);
    // The contact name is shown as first name, then last name.
    SetStoredText(f.GroupInfoContactNameLabel, group->ContactFirstName + QLatin1Char(' ') + group->ContactLastName);
    SetStoredText(f.GroupInfoContactPhoneLabel, group->ContactPhone);
    SetStoredText(f.GroupInfoContactEmailLabel, group->ContactEmail);
}

void CKytSelectionCtrl::TakeSelectedGroup()
{
    if (!m_form)
        return;
    // Nothing happens when no item is current.
    if (CKytGroup *group = ItemData<CKytGroup>(m_form->GroupsListView->currentItem()))
        ShowGroupPersons(group);
}

void CKytSelectionCtrl::ShowGroupPersons(CKytGroup *group)
{
    if (!m_form || !group)
        return;
    TSelectionForm &f = *m_form;
    // The person is cleared, so one must be chosen again from this group.
    m_person = nullptr;
    m_group = group;
    f.ShowHelp();
    f.PersonsListView->show();
    f.PersonScrollerPanel->show();
    f.PersonInformationGroupBox->show();
    f.GroupsListView->hide();
    f.GroupScrollerPanel->hide();
    f.LastTappedPerson = nullptr;
    for (QLabel *label : {f.PersonInfoNameLabel, f.PersonInfoAgeLabel, f.PersonInfoWeightLabel, f.PersonInfoHeightLabel})
        label->setText(QStringLiteral("..."));
    f.GenderImage->clear();
    QString header;
    try {
        header = TextCtrl::Instance().GetText(FormContext, QStringLiteral("_PersonsListViewColumn0"));
    } catch (const TextCtrl::EContextNotFound &) {
    }
    // A missing context leaves the caption empty, so the header reads " - " followed by the group
    // name.
    f.PersonsListView->setHeaderLabel(header + QStringLiteral(" - ") + group->Name);

    std::vector<std::pair<QString, void *>> items;
    for (CKytPerson *p = group->FirstPerson(); p != nullptr; p = group->NextPerson())
        items.emplace_back(p->LastName + QLatin1Char(' ') + p->FirstName, p);
    FillSorted(f.PersonsListView, std::move(items));
    f.SetUpPersonScroller();
}

void CKytSelectionCtrl::ShowPersonDetails(CKytPerson *person)
{
    if (!m_form || !person)
        return;
    TSelectionForm &f = *m_form;
    f.GroupInformationGroupBox->hide();
    f.PersonInformationGroupBox->show();
    SetStoredText(f.PersonInfoNameLabel, person->FirstName + QLatin1Char(' ') + person->LastName);
    f.PersonInfoAgeLabel->setText(QString::number(AgeOn(*person, Today())) + QStringLiteral(" years"));
    // Weight is divided by 1000 for kg and by 454 for lbs; both are integer divisions that drop
    // the fraction, so 75500 gives 75 kg or 166 lbs.
    if (m_env.Settings->Units) {
        f.PersonInfoWeightLabel->setText(QString::number(person->Weight / 1000) + QStringLiteral(" kg"));
        f.PersonInfoHeightLabel->setText(QString::number(person->Height) + QStringLiteral(" cm"));
    } else {
        f.PersonInfoWeightLabel->setText(QString::number(person->Weight / 454) + QStringLiteral(" lbs"));
        int32_t feet = 0;
        int32_t inches = 0;
        CKytConversions::Instance().CmToFeetInches(person->Height, feet, inches);
        f.PersonInfoHeightLabel->setText(QString::number(feet) + QStringLiteral("' ") + QString::number(inches)
                                         + QLatin1Char('"'));
    }
    f.GenderImage->LoadPicture(person->IsMale() ? QStringLiteral("PNG_MALE_ICON") : QStringLiteral("PNG_FEMALE_ICON"));
}

void CKytSelectionCtrl::TakeSelectedPerson()
{
    if (!m_form)
        return;
    if (CKytPerson *person = ItemData<CKytPerson>(m_form->PersonsListView->currentItem())) {
        m_person = person;
        // The group already chosen stays when the person has none.
        m_group = person->Group ? person->Group : m_group;
    }
}

void CKytSelectionCtrl::FillCustomProtocolList()
{
    if (!m_form)
        return;
    TSelectionForm &f = *m_form;
    m_customProtocol = nullptr;
    f.CustomProtocolNameEdit->clear();
    f.CustomProtocolCreatorEdit->clear();
    f.CustomProtocolDescriptionMemo->clear();
    // The list keeps the manager's order, unsorted, and the chosen protocol is cleared until
    // ShowCustomProtocol sets it from the current item.
    f.CustomProtocolListView->clear();
    for (CKytCustomProtocol &protocol : m_env.Data->CustomProtocols) {
        auto *item = new QTreeWidgetItem(f.CustomProtocolListView, QStringList{protocol.Name});
        SetItemData(item, &protocol);
    }
    if (f.CustomProtocolListView->topLevelItemCount() > 0)
        f.CustomProtocolListView->setCurrentItem(f.CustomProtocolListView->topLevelItem(0));
    f.SetUpProtocolScroller();
}

void CKytSelectionCtrl::ShowCustomProtocol()
{
    if (!m_form)
        return;
    TSelectionForm &f = *m_form;
    CKytCustomProtocol *protocol = ItemData<CKytCustomProtocol>(f.CustomProtocolListView->currentItem());
    if (!protocol)
        return;
    m_customProtocol = protocol;
    f.CustomProtocolNameEdit->setText(protocol->Name);
    f.CustomProtocolCreatorEdit->setText(protocol->Creator);
    f.CustomProtocolDescriptionMemo->clear();
    f.CustomProtocolDescriptionMemo->setPlainText(protocol->AdditionalInfo);
}

int32_t CKytSelectionCtrl::EnterNumber(int32_t value, const QString &header)
{
    // The form is passed as the dialog's parent.
    return m_env.Dialogs->EnterNumber(m_form, value, header);
}

// isHidden reads each panel's own flag, so the shown panel is found even while the page itself is
// hidden. The shown panel is narrowed to its children's right edge and placed 10 px right of the
// personal panel, and the whole is centred. With a personal width of 300, a right edge of 400 and
// a settings panel 1000 wide, the total width is 710 and x is 145.
void CKytSelectionCtrl::LayOutSettingsPage()
{
    if (!m_form)
        return;
    TSelectionForm &f = *m_form;
    const int personal = f.PersonalSettingsWrapperPanel->width();
    QWidget *shown = nullptr;
    for (QWidget *panel : {f.AstrandSettingsPanel, f.CustomSettingsPanel, f.PWCSettingsPanel, f.ManualSettingsPanel})
        if (!panel->isHidden())
            shown = panel;
    int width = personal;
    if (shown) {
        const int right = RightEdge(shown);
        shown->resize(right, shown->height());
        f.ProtocolTextLabel->resize(right, f.ProtocolTextLabel->height());
        f.ProtocolSettingsWrapperPanel->setGeometry(personal + 10, 0, right, f.SettingsPanel->height());
        width = personal + right + 10;
    }
    f.ProtocolSettingsWrapperPanel->setVisible(shown != nullptr);
    f.SettingsWrapperPanel->setGeometry((f.SettingsPanel->width() - width) / 2, 0, width, f.SettingsPanel->height());
}
