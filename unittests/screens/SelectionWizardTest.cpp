#include "SelectionFixture.h"
#include "support/CaptionsFit.h"
#include "support/ScreenSizes.h"

#include "core/TextCtrl.h"
#include "screens/DefaultScreenFactory.h"
#include "widgets/TImageButton.h"
#include "widgets/TScroller.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <memory>
#include <ostream>

namespace {

QString S(const char *key)
{
    // Looks up a key in the CKytSelectionControl context of the shared texts. An unknown key gives
    // an empty string, as the texts test checks for "_ProtocolType-1".
    return TextCtrl::Instance().GetText(QStringLiteral("CKytSelectionControl"), QLatin1String(key));
}

QStringList Captions(const QTreeWidget *list)
{
    // Captions of column 0 of the top-level rows, in display order.
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0);
    return out;
}

// Which page shows.
int Page(const TSelectionForm *f)
{
    // Uses isVisibleTo, so it still answers while the form itself is hidden. Returns 0 when none
    // of the three page panels is set visible.
    if (f->ProtocolPanel->isVisibleTo(f))
        return 1;
    if (f->PersonPanel->isVisibleTo(f))
        return 2;
    if (f->SettingsPanel->isVisibleTo(f))
        return 3;
    return 0;
}

// One stored protocol step: 8 little-endian bytes, seconds then value.
std::string StepHex(uint32_t seconds, uint32_t value)
{
    // Sixteen hex digits plus the terminator. Each 32-bit value is written low byte first; e.g.
    // StepHex(60, 100) gives "3C00000064000000".
    char out[17];
    std::snprintf(out, sizeof out, "%02X%02X%02X%02X%02X%02X%02X%02X", seconds & 0xFF, (seconds >> 8) & 0xFF,
                  (seconds >> 16) & 0xFF, seconds >> 24, value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF,
                  value >> 24);
    return out;
}

class SelectionWizard : public SelectionFixture
{
protected:
    void SetUp() override
    {
        SelectionFixture::SetUp();
        // No remembered person or protocol, so the skip button starts hidden unless a test sets
        // them.
        m_settings.PreviousUserID = -1;
        m_settings.PreviousProtocol = -1;
        m_settings.Units = true;
    }
};

} // namespace

// ---- the road through the pages -----------------------------------------------------------

struct RoadCase
{
    // Shown in test names and failure output.
    const char *name;
    // The test kind passed to SelectProtocolOnClick and expected in the hand-over.
    int kind;
    // The settings panel that must be the only one shown; null for kinds without one.
    QWidget *TSelectionForm::*panel;
    // How many times the questionnaire must have been asked by the time the settings page is
    // reached.
    int questionnaires;
};

// Makes gtest print the case's name instead of its raw bytes.
void PrintTo(const RoadCase &c, std::ostream *os)
{
    *os << c.name;
}

class Road : public SelectionWizard, public ::testing::WithParamInterface<RoadCase>
{
};

TEST_P(Road, ProtocolPersonSettingsAndTheHandOver)
{
    const RoadCase &c = GetParam();
    MakeStandardDatabase();
    // One stored protocol with two steps, so the custom kind has a protocol to hand over.
    Exec("INSERT INTO Torvan551Protocols (ID, Name, Creator, AdditionalInfo, Mode, Data) VALUES (1, 'Steady', 'Lab', "
         "'Two steps', 0, X'"
         + StepHex(60, 100) + StepHex(120, 150) + "')");
    Reload();
    StartWizard();
    TSelectionForm *f = Form();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(Page(f), 1);
    EXPECT_TRUE(f->ProLabel->font().bold());
    EXPECT_FALSE(f->SkipButton->isVisibleTo(f));

    ChooseUpToSettings(c.kind, QStringLiteral("Runners (2)"), QStringLiteral("Brown Bert"));
    EXPECT_EQ(Page(f), 3);
    EXPECT_TRUE(f->SetLabel->font().bold());
    EXPECT_FALSE(f->PerLabel->font().bold());
    EXPECT_EQ(m_dialogs->Questionnaires, c.questionnaires);
    // Exactly one of the four panels is visible, the one named by the case; for YMCA and WHO none
    // is.
    for (QWidget *panel : {static_cast<QWidget *>(f->AstrandSettingsPanel), static_cast<QWidget *>(f->CustomSettingsPanel),
                           static_cast<QWidget *>(f->PWCSettingsPanel), static_cast<QWidget *>(f->ManualSettingsPanel)})
        EXPECT_EQ(panel->isVisibleTo(f), c.panel && panel == f->*c.panel) << panel->objectName().toStdString();
    // The wrapper shows only when one of the panels does.
    EXPECT_EQ(f->ProtocolSettingsWrapperPanel->isVisibleTo(f), c.panel != nullptr);
    EXPECT_EQ(f->HeadLabel->text(), S(("_ProtocolType" + std::to_string(c.kind)).c_str()));
    // Group name, then first and last name of the chosen person.
    EXPECT_EQ(f->HelpLabel->text(), QStringLiteral("Runners: Bert Brown"));
    // Nothing is handed over until Proceed is pressed on the settings page.
    EXPECT_TRUE(m_handOvers->empty());

    f->ProceedImageClick();
    ASSERT_EQ(m_handOvers->size(), 1u);
    const HandOver &given = m_handOvers->front();
    ASSERT_NE(given.Person, nullptr);
    EXPECT_EQ(given.Person->ID, 2);
    EXPECT_EQ(given.Kind, c.kind);
    EXPECT_EQ(given.Settings.Person, given.Person);
    EXPECT_EQ(given.Settings.RPM, 50);
    // Bert Brown, born 1 March 1985, is 29 on 15 September 2014, so the default is 220 - 29 = 191.
    EXPECT_EQ(given.Settings.MaxHeartRate, 220 - 29);
    EXPECT_EQ(given.Settings.HRLimit, 130);
    EXPECT_EQ(given.Settings.IncreaseWatt, 15);
    EXPECT_EQ(given.Settings.StartWatt, 0);
    EXPECT_TRUE(given.Settings.Cooldown);
    // Only the custom kind (3) carries a protocol, the one inserted above; every other kind hands
    // over null.
    if (c.kind == 3) {
        ASSERT_NE(given.Protocol, nullptr);
        EXPECT_EQ(given.Protocol->Name, QStringLiteral("Steady"));
    } else {
        EXPECT_EQ(given.Protocol, nullptr);
    }
    // The test page took over.
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(m_main->WizardStep(), 1);
}

// Test names come from each case's name field through the last argument.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Road,
    ::testing::Values(RoadCase{"Astrand", 0, reinterpret_cast<QWidget *TSelectionForm::*>(&TSelectionForm::AstrandSettingsPanel), 0},
                      RoadCase{"YMCA", 1, nullptr, 0}, RoadCase{"WHO", 2, nullptr, 0},
                      RoadCase{"Custom", 3, reinterpret_cast<QWidget *TSelectionForm::*>(&TSelectionForm::CustomSettingsPanel), 0},
                      RoadCase{"PWC", 4, reinterpret_cast<QWidget *TSelectionForm::*>(&TSelectionForm::PWCSettingsPanel), 1},
                      RoadCase{"Manual", 5, reinterpret_cast<QWidget *TSelectionForm::*>(&TSelectionForm::ManualSettingsPanel), 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SelectionWizard, BackFromEachPageAndHome)
{
    MakeStandardDatabase();
    StartWizard();
    TSelectionForm *f = Form();
    ChooseUpToSettings(2, QStringLiteral("Cyclists (3)"), QStringLiteral("Dunn Dora"));

    // Settings page -> the person page with the group list.
    f->BackImageClick();
    EXPECT_EQ(Page(f), 2);
    EXPECT_EQ(Wizard()->Step(), 2);
    EXPECT_TRUE(f->GroupsListView->isVisibleTo(f));
    // The person list -> the group list, still on the person page.
    ASSERT_TRUE(TapRow(f->GroupsListView, QStringLiteral("Cyclists (3)")));
    if (!f->PersonsListView->isVisibleTo(f)) {
        ASSERT_TRUE(TapRow(f->GroupsListView, QStringLiteral("Cyclists (3)")));
    }
    ASSERT_TRUE(f->PersonsListView->isVisibleTo(f));
    // The person list header names the group whose persons are listed.
    EXPECT_EQ(f->PersonsListView->headerItem()->text(0), QStringLiteral("Persons - Cyclists"));
    // Back on the person list returns to the group list while staying on page 2.
    f->BackImageClick();
    EXPECT_EQ(Page(f), 2);
    EXPECT_TRUE(f->GroupsListView->isVisibleTo(f));
    EXPECT_FALSE(f->PersonsListView->isVisibleTo(f));
    // The person page -> the protocol page.
    f->BackImageClick();
    EXPECT_EQ(Page(f), 1);
    EXPECT_EQ(Wizard()->Step(), 1);
    EXPECT_TRUE(f->ProLabel->font().bold());
    // The protocol page -> the menu: the page closes.
    f->BackImageClick();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(Wizard()->Step(), 0);
    EXPECT_TRUE(m_handOvers->empty());

    // Home from the person page closes as well, with nothing handed over.
    m_main->StartAerobicTest();
    QCoreApplication::processEvents();
    // A chosen kind moves straight from the protocol page to the person page.
    Form()->SelectProtocolOnClick(1);
    ASSERT_EQ(Page(Form()), 2);
    Form()->HomeImageClick();
    EXPECT_FALSE(Form()->isVisible());
    EXPECT_EQ(Wizard()->Step(), 0);
    EXPECT_TRUE(m_handOvers->empty());
}

TEST_F(SelectionWizard, TheThreeNoticesKeepThePage)
{
    MakeStandardDatabase();
    StartWizard();
    TSelectionForm *f = Form();
    // Proceed with no kind chosen gives the protocol notice and leaves page 1.
    f->ProceedImageClick();
    ASSERT_EQ(m_dialogs->Notices, (std::vector<QString>{S("_SelectProtocol")}));
    EXPECT_EQ(Page(f), 1);

    f->SelectProtocolOnClick(3);
    ASSERT_EQ(Page(f), 2);
    // Nothing selected in the list: a notice, never a tap on no row.
    f->ProceedImageClick();
    EXPECT_EQ(m_dialogs->Notices.back(), S("_SelectPerson"));
    EXPECT_EQ(Page(f), 2);
    // With a row selected, Proceed takes it as two taps would: group, then person.
    f->GroupsListView->setCurrentItem(f->GroupsListView->topLevelItem(0));
    f->ProceedImageClick();
    ASSERT_TRUE(f->PersonsListView->isVisibleTo(f));
    // The person list is shown but no person is current yet, so the person notice comes again.
    f->ProceedImageClick();
    EXPECT_EQ(m_dialogs->Notices.back(), S("_SelectPerson"));
    f->PersonsListView->setCurrentItem(f->PersonsListView->topLevelItem(0));
    f->ProceedImageClick();
    ASSERT_EQ(Page(f), 3);

    // A custom test without any stored protocol.
    EXPECT_EQ(f->CustomProtocolListView->topLevelItemCount(), 0);
    f->ProceedImageClick();
    EXPECT_EQ(m_dialogs->Notices.back(), S("_SelectCustomProtocol"));
    EXPECT_EQ(Page(f), 3);
    // Four notices in all: protocol, person twice, then custom protocol.
    EXPECT_EQ(m_dialogs->Notices.size(), 4u);
    EXPECT_TRUE(m_handOvers->empty());
    for (const QString &notice : m_dialogs->Notices)
        EXPECT_FALSE(notice.isEmpty());
}

// ---- person details ---------------------------------------------------------------------------

struct AgeCase
{
    // The fixed day the wizard uses as today.
    QDate today;
    // The age text expected under the person's name.
    const char *age;
    // The heart rate default expected in HREdit once the person is taken.
    int maxHr;
};

class Ages : public SelectionWizard, public ::testing::WithParamInterface<AgeCase>
{
};

TEST_P(Ages, CompletedYearsOnTheDayAndTheHeartRateDefault)
{
    // Set before StartWizard; the environment's lambda reads it on every call anyway.
    m_today = GetParam().today;
    MakeStandardDatabase();
    StartWizard();
    TSelectionForm *f = Form();
    f->SelectProtocolOnClick(1);
    ASSERT_TRUE(TapRow(f->GroupsListView, QStringLiteral("Runners (2)")));
    ASSERT_TRUE(TapRow(f->GroupsListView, QStringLiteral("Runners (2)")));
    ASSERT_TRUE(TapRow(f->PersonsListView, QStringLiteral("Adams Anna")));
    EXPECT_EQ(f->PersonInfoNameLabel->text(), QStringLiteral("Anna Adams"));
    // Anna Adams, born 15 September 1970, is 44 on her birthday in 2014 and 43 the day before.
    EXPECT_EQ(f->PersonInfoAgeLabel->text(), QString::fromLatin1(GetParam().age));
    ASSERT_TRUE(TapRow(f->PersonsListView, QStringLiteral("Adams Anna")));
    // The default appears once the person is taken by the second tap: 220 - 44 = 176 and 220 - 43
    // = 177.
    EXPECT_EQ(f->HREdit->text(), QString::number(GetParam().maxHr));
}

INSTANTIATE_TEST_SUITE_P(Birthday, Ages,
                         ::testing::Values(AgeCase{QDate(2014, 9, 15), "44 years", 176},
                                           AgeCase{QDate(2014, 9, 14), "43 years", 177}));

struct UnitCase
{
    // The value given to m_settings.Units: true for metric, false for pounds, feet and inches.
    bool metric;
    int grams;
    int cm;
    const char *weight;
    const char *height;
};

class Units : public SelectionWizard, public ::testing::WithParamInterface<UnitCase>
{
};

TEST_P(Units, WeightAndHeightInTheChosenUnits)
{
    const UnitCase &c = GetParam();
    // A single female person in a single group, so the gender picture must be the female icon.
    MakeDatabase({{1, "G"}}, {{1, 1, "Lee", "Li", QDate(1980, 1, 1), c.cm, c.grams, "F"}});
    m_settings.Units = c.metric;
    StartWizard();
    TSelectionForm *f = Form();
    f->SelectProtocolOnClick(0);
    ASSERT_TRUE(TapRow(f->GroupsListView, QStringLiteral("G (1)")));
    ASSERT_TRUE(TapRow(f->GroupsListView, QStringLiteral("G (1)")));
    ASSERT_TRUE(TapRow(f->PersonsListView, QStringLiteral("Lee Li")));
    EXPECT_EQ(f->PersonInfoWeightLabel->text(), QString::fromLatin1(c.weight));
    EXPECT_EQ(f->PersonInfoHeightLabel->text(), QString::fromLatin1(c.height));
    EXPECT_EQ(f->GenderImage->PictureName(), QStringLiteral("PNG_FEMALE_ICON"));
}

// In US units 80000 g shows as 176 lbs, 152 cm as 5' 0" and 180 cm as 5' 11". In metric 80999 g
// shows as 80 kg, so part kilograms are dropped, not rounded.
INSTANTIATE_TEST_SUITE_P(SiAndUs, Units,
                         ::testing::Values(UnitCase{false, 80000, 152, "176 lbs", "5' 0\""},
                                           UnitCase{false, 80000, 180, "176 lbs", "5' 11\""},
                                           UnitCase{true, 80999, 180, "80 kg", "180 cm"}));

// ---- the lists -----------------------------------------------------------------------------------

TEST_F(SelectionWizard, GroupsAndPersonsSortedWithTheirCounts)
{
    // Sorted as the user's language sorts: here English, where an umlaut sorts with its letter.
    struct EnglishLocale
    {
        // previous is built before this body runs, so it holds the default locale from before the
        // change, and the destructor puts it back.
        EnglishLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
        ~EnglishLocale() { QLocale::setDefault(previous); }
        QLocale previous;
    } english;
    // Names chosen to test sorting: lower and upper case first letters, an umlaut, and markup
    // whose '<' sorts before the letters.
    MakeDatabase({{1, "beta"}, {2, "Alpha"}, {3, "Älg"}, {4, "Zulu"}, {5, "<b>Bold</b>"}},
                 {{1, 1, "Young", "Y", QDate(1980, 1, 1), 175, 75000, "M", 900.0},
                  {2, 1, "adams", "A"},
                  {3, 1, "Östlund", "O"},
                  {4, 2, "Kim", "K"},
                  {5, 5, "Tag", "T"}});
    StartWizard();
    TSelectionForm *f = Form();
    // Young has the largest Created value (900), and the label adds the group in brackets.
    EXPECT_EQ(f->LastCreatedPersonLabel->text(), QStringLiteral("Young Y (beta)"));
    f->SelectProtocolOnClick(0);
    // Each caption carries its group's person count: beta 3, Alpha 1, Bold 1, Älg and Zulu 0.
    EXPECT_EQ(Captions(f->GroupsListView),
              (QStringList{"<b>Bold</b> (1)", "Älg (0)", "Alpha (1)", "beta (3)", "Zulu (0)"}));
    EXPECT_EQ(f->GroupsListView->headerItem()->text(0), QStringLiteral("Groups"));
    // A first tap describes; markup in stored names is shown as it stands.
    ASSERT_TRUE(TapRow(f->GroupsListView, QStringLiteral("<b>Bold</b> (1)")));
    EXPECT_TRUE(f->GroupInformationGroupBox->isVisibleTo(f));
    EXPECT_EQ(f->GroupInfoNameLabel->text(), QStringLiteral("<b>Bold</b>"));
    EXPECT_EQ(f->GroupInfoNameLabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(f->GroupInfoContactNameLabel->text(), QStringLiteral("Carl Coach"));
    EXPECT_FALSE(f->PersonsListView->isVisibleTo(f));
    ASSERT_TRUE(TapRow(f->GroupsListView, QStringLiteral("beta (3)")));
    ASSERT_TRUE(TapRow(f->GroupsListView, QStringLiteral("beta (3)")));
    // Sorted without regard to case, with Ö among the O names.
    EXPECT_EQ(Captions(f->PersonsListView), (QStringList{"adams A", "Östlund O", "Young Y"}));
    EXPECT_EQ(f->HelpLabel->text(), QStringLiteral("beta"));
}

TEST_F(SelectionWizard, AScrollerOnlyPastTheVisibleRows)
{
    // The person list shows this many rows at 1280 x 800.
    StartWizard();
    const int rows = TSelectionForm::VisibleRows(Form()->PersonsListView);
    m_main.reset();
    ASSERT_GE(rows, 4);

    std::vector<Person> persons;
    // Fits gets exactly as many persons as rows show; Overflows gets one more.
    for (int i = 0; i < rows; ++i)
        persons.push_back({i + 1, 1, "Fit", "P", QDate(1980, 1, 1)});
    for (int i = 0; i <= rows; ++i)
        persons.push_back({100 + i, 2, nullptr, "Q", QDate(1980, 1, 1)});
    // Overflows members have no last name; they get "Long" plus their ID. The strings live in
    // names for as long as persons points into them.
    std::vector<std::string> names;
    for (auto &p : persons)
        names.push_back(p.Last ? p.Last : "Long" + std::to_string(p.Id));
    for (size_t i = 0; i < persons.size(); ++i)
        persons[i].Last = names[i].c_str();
    MakeDatabase({{1, "Fits"}, {2, "Overflows"}}, persons);
    StartWizard();
    TSelectionForm *f = Form();
    f->SelectProtocolOnClick(0);
    // Two groups fit easily, so there is no group scroller.
    EXPECT_FALSE(f->GroupScrollerPanel->isVisibleTo(f));

    ASSERT_TRUE(TapRow(f->GroupsListView, QStringLiteral("Fits (%1)").arg(rows)));
    ASSERT_TRUE(TapRow(f->GroupsListView, QStringLiteral("Fits (%1)").arg(rows)));
    EXPECT_FALSE(f->PersonScrollerPanel->isVisibleTo(f));

    // A click on the person list's header first, then the second group opened by two taps.
    f->PersonsListViewColumnClick();
    ASSERT_TRUE(TapRow(f->GroupsListView, QStringLiteral("Overflows (%1)").arg(rows + 1)));
    ASSERT_TRUE(TapRow(f->GroupsListView, QStringLiteral("Overflows (%1)").arg(rows + 1)));
    ASSERT_TRUE(f->PersonScrollerPanel->isVisibleTo(f));
    TScroller *scroller = f->PersonScroller();
    ASSERT_NE(scroller, nullptr);
    EXPECT_TRUE(scroller->isVisible());
    // With rows + 1 persons, the maximum is rows, the index of the last row.
    EXPECT_EQ(scroller->Maximum(), rows);

    // Dragging the nub to the bottom selects and describes the last person, without taking it.
    QTest::mousePress(scroller, Qt::LeftButton, {}, QPoint(scroller->width() / 2, scroller->NubTop() + 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(scroller->width() / 2, scroller->height() + 50),
                     QPointF(scroller->mapToGlobal(QPoint(scroller->width() / 2, scroller->height() + 50))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(scroller, &move);
    QTest::mouseRelease(scroller, Qt::LeftButton, {}, QPoint(scroller->width() / 2, scroller->height() - 5));
    const QString last = QStringLiteral("Long%1 Q").arg(100 + rows);
    ASSERT_NE(f->PersonsListView->currentItem(), nullptr);
    EXPECT_EQ(f->PersonsListView->currentItem()->text(0), last);
    EXPECT_EQ(f->PersonInfoNameLabel->text(), QStringLiteral("Q Long%1").arg(100 + rows));
    EXPECT_EQ(Wizard()->Step(), 2);
    // Described only: the wizard stays on step 2 with nobody chosen.
    EXPECT_EQ(Wizard()->ChosenPerson(), nullptr);
    // A tap on the described row now takes it.
    f->PersonsListViewClick();
    EXPECT_EQ(Wizard()->Step(), 3);
}

TEST_F(SelectionWizard, OneGroupMoreThanTheRowsGetsAGroupScroller)
{
    StartWizard();
    const int rows = TSelectionForm::VisibleRows(Form()->GroupsListView);
    m_main.reset();
    std::vector<std::string> names;
    // One group more than the list shows. Only group 1 has a person, so the last group is empty.
    for (int i = 0; i <= rows; ++i)
        names.push_back("Group " + std::to_string(10 + i));
    std::vector<std::pair<int, const char *>> groups;
    for (int i = 0; i <= rows; ++i)
        groups.emplace_back(i + 1, names[i].c_str());
    MakeDatabase(groups, {{1, 1, "Solo", "S"}});
    StartWizard();
    TSelectionForm *f = Form();
    f->SelectProtocolOnClick(2);
    ASSERT_TRUE(f->GroupScrollerPanel->isVisibleTo(f));
    ASSERT_NE(f->GroupScroller(), nullptr);
    EXPECT_TRUE(f->GroupScroller()->isVisible());
    EXPECT_EQ(f->GroupScroller()->Maximum(), rows);

    // Dragged to the bottom: the last group is selected and described, not opened.
    TScroller *scroller = f->GroupScroller();
    QTest::mousePress(scroller, Qt::LeftButton, {}, QPoint(scroller->width() / 2, scroller->NubTop() + 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(scroller->width() / 2, scroller->height() + 50),
                     QPointF(scroller->mapToGlobal(QPoint(scroller->width() / 2, scroller->height() + 50))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(scroller, &move);
    QTest::mouseRelease(scroller, Qt::LeftButton, {}, QPoint(scroller->width() / 2, scroller->height() - 5));
    const QString last = QString::fromStdString(names.back());
    EXPECT_EQ(f->GroupInfoNameLabel->text(), last);
    EXPECT_TRUE(f->GroupsListView->isVisibleTo(f));
    // The help label stays empty while a group is only described, and takes the group's name once
    // it is opened.
    EXPECT_EQ(f->HelpLabel->text(), QString());
    // A tap on it now opens its (empty) person list.
    f->GroupsListViewClick();
    EXPECT_TRUE(f->PersonsListView->isVisibleTo(f));
    EXPECT_EQ(f->PersonsListView->topLevelItemCount(), 0);
    EXPECT_EQ(f->HelpLabel->text(), last);
}

// ---- what is stored -----------------------------------------------------------------------------

TEST_F(SelectionWizard, AStoredRowIsShownAndUpdatedKeepingItsRampProtocol)
{
    MakeStandardDatabase();
    // A stored row for Brown: seat 41, pedal rate 70, ramp protocol 9.
    Exec("INSERT INTO Torvan551TestSettings (PersonID, SeatHeight, RPM, RampProtocolID) VALUES (2, 41, 70, 9)");
    StartWizard();
    TSelectionForm *f = Form();
    ChooseUpToSettings(1, QStringLiteral("Runners (2)"), QStringLiteral("Brown Bert"));
    EXPECT_EQ(f->SpeedEdit->text(), QStringLiteral("70"));
    EXPECT_EQ(f->SeatEdit->text(), QStringLiteral("41"));
    // The pad's answers are used in order: 80 for speed, then 45 for seat.
    m_dialogs->PadAnswers = {80, 45};
    f->SpeedEditClick();
    f->SeatEditClick();
    EXPECT_EQ(m_dialogs->Headers, (std::vector<QString>{QStringLiteral("Pedal rate (rpm)"), QStringLiteral("Seat height")}));
    f->ProceedImageClick();
    // The update writes the new pedal rate and seat height and keeps the ramp protocol 9.
    EXPECT_EQ(Scalar("SELECT RPM || ',' || SeatHeight || ',' || RampProtocolID FROM Torvan551TestSettings WHERE "
                     "PersonID = 2"),
              "80,45,9");
    ASSERT_EQ(m_handOvers->size(), 1u);
    EXPECT_EQ(m_handOvers->front().Settings.RPM, 80);
    EXPECT_EQ(m_handOvers->front().Settings.SeatHeight, 45);
}

TEST_F(SelectionWizard, APersonWithoutARowGetsOneWithRampProtocolZero)
{
    MakeStandardDatabase();
    StartWizard();
    ChooseUpToSettings(2, QStringLiteral("Cyclists (3)"), QStringLiteral("Clark Cecil"));
    // Only the seat is entered; the pedal rate stays at its default of 50.
    m_dialogs->PadAnswers = {33};
    Form()->SeatEditClick();
    Form()->ProceedImageClick();
    EXPECT_EQ(Scalar("SELECT RPM || ',' || SeatHeight || ',' || RampProtocolID FROM Torvan551TestSettings WHERE "
                     "PersonID = 3"),
              "50,33,0");
    // Exactly one row exists, the one made for Clark.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Torvan551TestSettings"), "1");
}

TEST_F(SelectionWizard, TheSettingsFileWhenThePageOpensAndAtTheLastStep)
{
    MakeStandardDatabase();
    m_settings.AstrandAutomatic = true;
    m_settings.Cooldown = false;
    StartWizard();
    TSelectionForm *f = Form();
    ChooseUpToSettings(0, QStringLiteral("Cyclists (3)"), QStringLiteral("Evans Emil"));
    // Written when the settings page opens: Evans (5) and kind 0.
    EXPECT_EQ(IniValue("PreviousUser", "ID"), QByteArray("5"));
    EXPECT_EQ(IniValue("PreviousUser", "Protocol"), QByteArray("0"));
    EXPECT_EQ(IniValue("Settings", "AstrandAutomatic"), QByteArray("1"));
    // The page starts from the remembered automatic mode; the cool-down buttons as designed.
    EXPECT_TRUE(f->AstrandAutomaticYesSpeedButton->isChecked());
    EXPECT_TRUE(f->AstrandFitnessGroupBox->isVisibleTo(f));
    EXPECT_TRUE(f->CooldownYesSpeedButton->isChecked());

    f->AstrandAutomaticNoSpeedButton->click();
    EXPECT_FALSE(f->AstrandFitnessGroupBox->isVisibleTo(f));
    f->CooldownNoSpeedButton->click();
    // Proceed saves the file exactly once more, with the buttons' new choices.
    const int savesBefore = *m_saves;
    f->ProceedImageClick();
    EXPECT_EQ(*m_saves, savesBefore + 1);
    EXPECT_EQ(IniValue("Settings", "AstrandAutomatic"), QByteArray("0"));
    EXPECT_EQ(IniValue("Settings", "Cooldown"), QByteArray("0"));
    ASSERT_EQ(m_handOvers->size(), 1u);
    EXPECT_FALSE(m_handOvers->front().Settings.AstrandAutomatic);
    EXPECT_FALSE(m_handOvers->front().Settings.Cooldown);
}

TEST_F(SelectionWizard, ChoicesOfThePwcAndManualButtonsReachTheTest)
{
    MakeStandardDatabase();
    StartWizard();
    TSelectionForm *f = Form();
    ChooseUpToSettings(4, QStringLiteral("Runners (2)"), QStringLiteral("Adams Anna"));
    f->PWC170SpeedButton->click();
    f->PWCIncrease25SpeedButton->click();
    f->PWCStart100SpeedButton->click();
    // The VO2 label of the manual panel picks manual mode 3.
    f->ManualVO2Label->click();
    f->ProceedImageClick();
    ASSERT_EQ(m_handOvers->size(), 1u);
    const CKytTestSettings &s = m_handOvers->front().Settings;
    EXPECT_EQ(s.HRLimit, 170);
    EXPECT_EQ(s.IncreaseWatt, 25);
    EXPECT_EQ(s.StartWatt, 100);
    EXPECT_EQ(s.ManualMode, 3);
}

// ---- numbers ------------------------------------------------------------------------------------

struct BoundCase
{
    // "speed", "hr" or "seat"; the test treats anything other than speed or hr as seat.
    const char *field;
    // What the recorded pad returns.
    int typed;
    // What the field must show and the test must get.
    int shown;
};

// Names each case by field and typed number in test output.
void PrintTo(const BoundCase &c, std::ostream *os)
{
    *os << c.field << " " << c.typed;
}

class Bounds : public SelectionWizard, public ::testing::WithParamInterface<BoundCase>
{
};

TEST_P(Bounds, ThePadsNumbersStayWithinWhatATestCanUse)
{
    const BoundCase &c = GetParam();
    MakeStandardDatabase();
    StartWizard();
    TSelectionForm *f = Form();
    ChooseUpToSettings(1, QStringLiteral("Runners (2)"), QStringLiteral("Brown Bert"));
    m_dialogs->PadAnswers = {c.typed};
    const std::string field = c.field;
    QLineEdit *edit = field == "speed" ? f->SpeedEdit : field == "hr" ? f->HREdit : f->SeatEdit;
    if (edit == f->SpeedEdit)
        f->SpeedEditClick();
    else if (edit == f->HREdit)
        f->HREditClick();
    else
        f->SeatEditClick();
    EXPECT_EQ(edit->text(), QString::number(c.shown));
    f->ProceedImageClick();
    ASSERT_EQ(m_handOvers->size(), 1u);
    const CKytTestSettings &s = m_handOvers->front().Settings;
    EXPECT_EQ(edit == f->SpeedEdit ? s.RPM : edit == f->HREdit ? s.MaxHeartRate : s.SeatHeight, c.shown);
}

// Speed is kept within 30 to 130 and heart rate within 100 to 230; seat height is capped at 99,
// and 0 is kept.
INSTANTIATE_TEST_SUITE_P(
    Fields, Bounds,
    ::testing::Values(BoundCase{"speed", 0, 30}, BoundCase{"speed", 29, 30}, BoundCase{"speed", 130, 130},
                      BoundCase{"speed", 999999, 130}, BoundCase{"hr", 0, 100}, BoundCase{"hr", 231, 230},
                      BoundCase{"hr", 180, 180}, BoundCase{"seat", 99, 99}, BoundCase{"seat", 150, 99},
                      BoundCase{"seat", 0, 0}));

TEST_F(SelectionWizard, StoredValuesOutsideTheBoundsAreShownAsTheTestGetsThem)
{
    MakeStandardDatabase();
    // Stored pedal rate 0 and seat 300 are shown as 30 and 99, the bounds the pad keeps.
    Exec("INSERT INTO Torvan551TestSettings (PersonID, SeatHeight, RPM, RampProtocolID) VALUES (2, 300, 0, 0)");
    StartWizard();
    ChooseUpToSettings(1, QStringLiteral("Runners (2)"), QStringLiteral("Brown Bert"));
    EXPECT_EQ(Form()->SpeedEdit->text(), QStringLiteral("30"));
    EXPECT_EQ(Form()->SeatEdit->text(), QStringLiteral("99"));
}

// ---- skip ---------------------------------------------------------------------------------------

TEST_F(SelectionWizard, SkipWithARememberedPwcTestOpensItsSettingsAfterTheQuestionnaire)
{
    MakeStandardDatabase();
    // Dora Dunn (4) with kind 4, PWC: the skip button is offered on the first page.
    m_settings.PreviousUserID = 4;
    m_settings.PreviousProtocol = 4;
    StartWizard();
    TSelectionForm *f = Form();
    EXPECT_TRUE(f->SkipButton->isVisibleTo(f));
    EXPECT_EQ(f->PreviouslyUsedPersonLabel->text(), QStringLiteral("Dunn Dora (Cyclists)"));
    EXPECT_EQ(f->HeadLabel->text(), S("_ProtocolType4"));
    EXPECT_EQ(f->HelpLabel->text(), QStringLiteral("Cyclists: Dora Dunn"));
    // Skip asks the PWC questionnaire once and opens the settings page with the PWC panel.
    f->SkipButtonClick();
    EXPECT_EQ(m_dialogs->Questionnaires, 1);
    EXPECT_EQ(Page(f), 3);
    EXPECT_TRUE(f->PWCSettingsPanel->isVisibleTo(f));
    EXPECT_FALSE(f->SkipButton->isVisibleTo(f));
    f->ProceedImageClick();
    ASSERT_EQ(m_handOvers->size(), 1u);
    EXPECT_EQ(m_handOvers->front().Person->ID, 4);
    EXPECT_EQ(m_handOvers->front().Kind, 4);

    // Back from the test page: the same wizard on its settings page, proceed shown, no skip.
    m_main->BackToSelection();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(Page(f), 3);
    EXPECT_TRUE(f->ProceedImage->isVisibleTo(f));
    EXPECT_FALSE(f->SkipButton->isVisibleTo(f));
}

TEST_F(SelectionWizard, NoSkipForAProtocolNoTestHasOrAMissingPerson)
{
    MakeStandardDatabase();
    // A kind outside 0 to 5, no kind at all, and a person not in the database. A new controller is
    // made for each case and reset at its end.
    for (auto [id, protocol] : {std::pair{4, 7}, std::pair{4, -1}, std::pair{99, 1}}) {
        m_settings.PreviousUserID = id;
        m_settings.PreviousProtocol = protocol;
        StartWizard();
        TSelectionForm *f = Form();
        EXPECT_FALSE(Wizard()->SkipAllowed()) << id << " " << protocol;
        EXPECT_FALSE(f->SkipButton->isVisibleTo(f));
        // The handler is called directly though the button is hidden; it still leaves page 1 and
        // asks nothing.
        f->SkipButtonClick();
        EXPECT_EQ(Page(f), 1);
        EXPECT_EQ(m_dialogs->Questionnaires, 0);
        // Proceed without a protocol: the notice, and still no skip.
        f->ProceedImageClick();
        EXPECT_FALSE(f->SkipButton->isVisibleTo(f));
        EXPECT_EQ(Page(f), 1);
        m_main.reset();
    }
}

// ---- faults of the data ---------------------------------------------------------------------

TEST_F(SelectionWizard, AProtocolTheTestEngineRefusesKeepsTheSettingsPage)
{
    MakeStandardDatabase();
    // Three stored protocols whose data the test engine refuses: a step of 0 seconds, a single
    // step with value 5000, and NULL data.
    Exec("INSERT INTO Torvan551Protocols (ID, Name, Creator, Mode, Data) VALUES (1, 'Broken', 'Other', 0, X'"
         + StepHex(60, 100) + StepHex(0, 120) + "'), (2, 'Too hard', 'Other', 0, X'" + StepHex(60, 5000)
         + "'), (3, 'Empty', 'Other', 0, NULL)");
    Reload();
    StartWizard();
    TSelectionForm *f = Form();
    ChooseUpToSettings(3, QStringLiteral("Runners (2)"), QStringLiteral("Brown Bert"));
    // In the data manager's order.
    ASSERT_EQ(Captions(f->CustomProtocolListView), (QStringList{"Broken", "Empty", "Too hard"}));
    EXPECT_EQ(f->CustomProtocolNameEdit->text(), QStringLiteral("Broken"));
    EXPECT_EQ(f->CustomProtocolCreatorEdit->text(), QStringLiteral("Other"));
    for (int row = 0; row < 3; ++row) {
        f->CustomProtocolListView->setCurrentItem(f->CustomProtocolListView->topLevelItem(row));
        f->ProceedImageClick();
        EXPECT_EQ(m_dialogs->Notices.back(), S("_InvalidProtocol")) << row;
        EXPECT_EQ(Page(f), 3);
        EXPECT_EQ(Wizard()->Step(), 3);
    }
    EXPECT_EQ(m_dialogs->Notices.size(), 3u);
    EXPECT_TRUE(m_handOvers->empty());
    // Nothing reaches the test: no test screen, wizard step 0, and no settings row written.
    EXPECT_EQ(m_main->Test(), nullptr);
    EXPECT_EQ(m_main->WizardStep(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Torvan551TestSettings"), "0");
    EXPECT_TRUE(f->isVisible());
}

TEST_F(SelectionWizard, WithoutADatabaseTheListsAreEmpty)
{
    // No database is attached, so the remembered person 3 cannot be found and every list and label
    // is empty.
    m_settings.PreviousUserID = 3;
    m_settings.PreviousProtocol = 1;
    StartWizard();
    TSelectionForm *f = Form();
    EXPECT_EQ(f->LastCreatedPersonLabel->text(), QString());
    EXPECT_EQ(f->PreviouslyUsedPersonLabel->text(), QString());
    EXPECT_FALSE(f->SkipButton->isVisibleTo(f));
    f->SelectProtocolOnClick(3);
    EXPECT_EQ(f->GroupsListView->topLevelItemCount(), 0);
    // Clicks on the empty labels and list do nothing. Proceed gives the person notice and stays on
    // page 2.
    f->LastCreatedPersonLabelClick();
    f->PreviouslyUsedPersonLabelClick();
    f->GroupsListViewClick();
    f->ProceedImageClick();
    EXPECT_EQ(m_dialogs->Notices.back(), S("_SelectPerson"));
    EXPECT_EQ(Page(f), 2);
    f->BackImageClick();
    EXPECT_EQ(Page(f), 1);
}

// ---- texts ------------------------------------------------------------------------------------

TEST_F(SelectionWizard, EveryTranslatedControlExistsAndHasItsText)
{
    StartWizard();
    TSelectionForm *f = Form();
    const TextCtrl &texts = TextCtrl::Instance();
    const QString context = QStringLiteral("SelectionForm");
    // Every name from TranslatedNames must be a child widget of the form, and each except
    // HelpLabel needs a text in the SelectionForm context.
    for (const QString &name : TSelectionForm::TranslatedNames()) {
        EXPECT_NE(f->findChild<QWidget *>(name), nullptr) << name.toStdString();
        if (name != QLatin1String("HelpLabel")) {
            EXPECT_FALSE(texts.GetText(context, name).isEmpty()) << name.toStdString();
        }
    }
    for (const char *key : {"_GroupListViewColumn0", "_PersonsListViewColumn0", "_TargetSpeed", "_MaxHR", "_SeatHeight"})
        EXPECT_FALSE(texts.GetText(context, QLatin1String(key)).isEmpty()) << key;
    for (int kind = 0; kind <= 5; ++kind) {
        EXPECT_FALSE(S(("_ProtocolType" + std::to_string(kind)).c_str()).isEmpty());
        EXPECT_FALSE(texts.GetText(QStringLiteral("TestProtocols"), QStringLiteral("TestProtocol%1").arg(kind)).isEmpty());
    }
    // No kind chosen: no text, no fault.
    EXPECT_EQ(S("_ProtocolType-1"), QString());
    EXPECT_EQ(f->SkipButton->text(), texts.GetText(context, QStringLiteral("SkipButton")));
    // The skip button is at least its caption's width plus 18 px.
    EXPECT_GE(f->SkipButton->width(), QFontMetrics(f->SkipButton->font()).horizontalAdvance(f->SkipButton->text()) + 18);
}

// ---- layout ---------------------------------------------------------------------------------------

class Layout : public SelectionWizard, public ::testing::WithParamInterface<QSize>
{
protected:
    // Every control shown lies inside the page and inside its parent.
    void ExpectNothingClipped(const char *page)
    {
        // Skips hidden and unnamed widgets, scroll bars, and children of scroll areas, whose
        // content may lie beyond the view. A group box parent is not checked for containment,
        // though its children must still lie on the page.
        TSelectionForm *f = Form();
        const QRect pageRect = f->rect();
        for (QWidget *w : f->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(f) || w->objectName().isEmpty() || w->parentWidget() == nullptr
                || w->inherits("QScrollBar") || w->parentWidget()->inherits("QAbstractScrollArea"))
                continue;
            const QRect onPage(w->mapTo(f, QPoint(0, 0)), w->size());
            EXPECT_TRUE(pageRect.contains(onPage)) << page << ": " << w->objectName().toStdString();
            if (w->parentWidget() != f && !w->parentWidget()->inherits("QGroupBox")) {
                EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()))
                    << page << ": " << w->objectName().toStdString() << " in "
                    << w->parentWidget()->objectName().toStdString();
            }
        }
    }
};

TEST_P(Layout, EveryPageFitsTheWindow)
{
    m_size = GetParam();
    m_settings.AstrandAutomatic = true;
    MakeStandardDatabase();
    Exec("INSERT INTO Torvan551Protocols (ID, Name, Creator, Mode, Data) VALUES (1, 'Steady', 'Lab', 0, X'"
         + StepHex(60, 100) + "')");
    Reload();
    StartWizard();
    TSelectionForm *f = Form();
    // The form fills a window of the tested size.
    EXPECT_EQ(f->size(), m_size);
    ExpectNothingClipped("protocol");
    // Centred, also on a larger (maximised) window.
    const QRect buttons(f->ProtocolWrapperPanel->mapTo(f, QPoint(0, 0)), f->ProtocolWrapperPanel->size());
    // Within 1 px, because halving an odd width rounds down.
    EXPECT_LE(std::abs(buttons.center().x() - f->width() / 2), 1);
    f->SelectProtocolOnClick(0);
    ASSERT_TRUE(TapRow(f->GroupsListView, QStringLiteral("Cyclists (3)")));
    ExpectNothingClipped("groups");
    ASSERT_TRUE(TapRow(f->GroupsListView, QStringLiteral("Cyclists (3)")));
    ASSERT_TRUE(TapRow(f->PersonsListView, QStringLiteral("Dunn Dora")));
    ExpectNothingClipped("persons");
    // The kinds that have a settings panel. Each time two Backs return to page 1, and the
    // last-created-person label jumps to page 3.
    for (int kind : {0, 3, 4, 5}) {
        f->BackImageClick();
        f->BackImageClick();
        ASSERT_EQ(Wizard()->Step(), 1);
        f->SelectProtocolOnClick(kind);
        f->LastCreatedPersonLabelClick();
        ASSERT_EQ(Wizard()->Step(), 3);
        ExpectNothingClipped(("settings " + std::to_string(kind)).c_str());
        const QRect settings(f->SettingsWrapperPanel->mapTo(f, QPoint(0, 0)), f->SettingsWrapperPanel->size());
        EXPECT_LE(std::abs(settings.center().x() - f->width() / 2), 1) << kind;
    }
    // Touch targets: the navigation pictures and the number fields are large enough for a finger.
    for (QWidget *w : {static_cast<QWidget *>(f->ProceedImage), static_cast<QWidget *>(f->BackImage),
                       static_cast<QWidget *>(f->HomeImage), static_cast<QWidget *>(f->SpeedEdit)})
        EXPECT_GE(w->height(), 56) << w->objectName().toStdString();
}

// Names like "1280x800".
INSTANTIATE_TEST_SUITE_P(Sizes, Layout, ::testing::Values(QSize(1280, 800), QSize(1024, 768), QSize(1920, 1080)),
                         [](const auto &info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

// ---- the number pad itself ------------------------------------------------------------------------

TEST_F(SelectionWizard, TheRealPadEntersANumber)
{
    MakeStandardDatabase();
    StartWizard();
    ChooseUpToSettings(1, QStringLiteral("Runners (2)"), QStringLiteral("Brown Bert"));
    // The program's own pad, answered by typing once it has faded in.
    auto standard = SelectionDialogs::Standard();
    // Queued before the pad opens, so it runs from the pad's own event loop while the pad is
    // modal. Two Backspaces clear the given 50, then "72" and Return accept.
    QTimer::singleShot(0, [] {
        QWidget *pad = QApplication::activeModalWidget();
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(pad->findChild<QLabel *>(QStringLiteral("HeaderLabel"))->text(), QStringLiteral("Pedal rate"));
        auto *edit = pad->findChild<QLineEdit *>(QStringLiteral("NumPadEdit"));
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QStringLiteral("72"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // The program's pad returns the typed number, not the value it was given.
    EXPECT_EQ(standard->EnterNumber(Form(), 50, QStringLiteral("Pedal rate")), 72);
}

// The program's own screens, but with "Settings.ini" in the test's folder: a test never
// writes the file the program beside it would read.
class ProgramScreensWithSettingsIn final : public ScreenFactory
{
public:
    // Forwards each call to the program's default factory, replacing only the settings file's
    // path.
    explicit ProgramScreensWithSettingsIn(QString iniPath) : m_iniPath(std::move(iniPath)) {}

    std::unique_ptr<SettingsScreen> CreateSettings(const QString &) override
    {
        // The path the controller asks for is ignored; the temp folder's file is used.
        return m_program->CreateSettings(m_iniPath);
    }
    std::unique_ptr<SelectionScreen> CreateSelection(CMainCtrl &main) override
    {
        return m_program->CreateSelection(main);
    }
    std::unique_ptr<TestScreen> CreateTest(CMainCtrl &main, CKytPerson *person, int32_t testKind,
                                           const CKytTestSettings &settings) override
    {
        return m_program->CreateTest(main, person, testKind, settings);
    }
    std::unique_ptr<AnalysisScreen> CreateAnalysis(CMainCtrl &main) override { return m_program->CreateAnalysis(main); }
    std::unique_ptr<TrainingScreen> CreateTraining(CMainCtrl &main) override { return m_program->CreateTraining(main); }
    std::optional<QString> AskPassword() override { return m_program->AskPassword(); }

private:
    std::unique_ptr<ScreenFactory> m_program = DefaultScreenFactory();
    QString m_iniPath;
};

TEST(SelectionInTheProgram, TheProgramsFactoryMakesTheWizardOverThePage)
{
    QWidget window;
    window.resize(1280, 800);
    window.show();
    TempDir dir;
    // The controller made with the program's factory, so the wizard is the program's own.
    CMainCtrl main(&window, std::make_unique<ProgramScreensWithSettingsIn>(dir.File(QStringLiteral("Settings.ini"))));
    main.StartAerobicTest();
    auto *wizard = dynamic_cast<CKytSelectionCtrl *>(main.Selection());
    ASSERT_NE(wizard, nullptr);
    ASSERT_NE(wizard->Form(), nullptr);
    // The form is a child of the window and covers its whole rect.
    EXPECT_EQ(wizard->Form()->parentWidget(), &window);
    EXPECT_TRUE(wizard->Form()->isVisible());
    EXPECT_EQ(wizard->Form()->geometry(), window.rect());
    // Home: the page closes and the wizard waits, hidden, for the next start.
    wizard->Form()->HomeImageClick();
    EXPECT_FALSE(wizard->Form()->isVisible());
}

TEST_F(SelectionWizard, ATapOnTheProceedPictureActsAsAClick)
{
    MakeStandardDatabase();
    StartWizard();
    TSelectionForm *f = Form();
    // The test's own touch screen, gone with the test.
    const std::unique_ptr<QPointingDevice> touch(QTest::createTouchDevice());
    QPointingDevice *screen = touch.get();
    // Touch points are given in window coordinates, so the picture's centre is mapped to the
    // window.
    const QPoint centre = f->ProceedImage->mapTo(&m_window, f->ProceedImage->rect().center());
    QTest::touchEvent(&m_window, screen).press(0, centre, &m_window);
    QTest::touchEvent(&m_window, screen).release(0, centre, &m_window);
    QCoreApplication::processEvents();
    // Proceed with no kind chosen gives the protocol notice, as a click would.
    ASSERT_EQ(m_dialogs->Notices, (std::vector<QString>{S("_SelectProtocol")}));
    // After the release the picture shows its up state again.
    EXPECT_EQ(f->ProceedImage->PictureName(), QStringLiteral("PNG_NEXT_UP"));
}

// The protocol buttons and the settings' toggles ("Power [Kpm/min]") at both page sizes:
// every caption clear of its button's edges, broken only between words.
class SelectionCaptions : public SelectionFixture, public ::testing::WithParamInterface<QSize>
{
};

TEST_P(SelectionCaptions, FitTheirButtons)
{
    m_size = GetParam();
    // The resolution follows the width as in the screenshots: 0 below 1200, else 1.
    m_settings.Resolution = m_size.width() < 1200 ? 0 : 1;
    MakeStandardDatabase();
    StartWizard();
    TSelectionForm *f = Form();
    ExpectCaptionsFit(*f->ProtocolPanel);
    // Kind 5 ends on the manual panel, whose toggles are checked next.
    ChooseUpToSettings(5, QStringLiteral("Runners (2)"), QStringLiteral("Brown Bert"));
    ASSERT_TRUE(f->ManualSettingsPanel->isVisible());
    ExpectCaptionsFit(*f->ManualSettingsPanel);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SelectionCaptions, ScreenSizes(), ScreenSizeName);
