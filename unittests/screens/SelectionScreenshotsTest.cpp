// Pictures of the selection wizard's pages for a person to look at. Runs only when
// TORVAN_SHOTS_DIR names a folder: the PNGs go there.
#include "support/ScreenSizes.h"
#include "SelectionFixture.h"

#include "core/DayNumber.h"
#include "widgets/TFadeThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTreeWidget>

namespace {

// An empty value makes SetUp skip the test before any fixture state is made.
QString ShotsDir()
{
    return qEnvironmentVariable("TORVAN_SHOTS_DIR");
}

class SelectionShots : public SelectionFixture, public ::testing::WithParamInterface<QSize>
{
protected:
    void SetUp() override
    {
        if (ShotsDir().isEmpty())
            GTEST_SKIP() << "TORVAN_SHOTS_DIR not set";
        SelectionFixture::SetUp();
        m_size = GetParam();
        // Resolution 0 for widths below 1200, else 1; e.g. 1024 wide gives 0 and 1280 wide gives
        // 1.
        m_settings.Resolution = m_size.width() < 1200 ? 0 : 1;
        m_settings.Units = true;
        m_settings.AstrandAutomatic = true;
        std::vector<Person> persons = {
            {1, 1, "Andersson", "Anna", QDate(1970, 9, 15), 168, 64000, "F", 500.0},
            {2, 1, "Berg", "Bertil", QDate(1982, 4, 2), 181, 82000, "M", 200.0},
            {3, 2, "Carlsson", "Cecilia", QDate(1991, 7, 12), 172, 61000, "F", 300.0},
        };
        // Group 3 gets 14 members with no last name yet; the next loops fill one in for each of
        // them.
        for (int i = 0; i < 14; ++i)
            persons.push_back({10 + i, 3, nullptr, "Member", QDate(1975 + i, 3, 1), 170 + i, 70000 + 1000 * i, "M", 10.0});
        // The names are kept in a static vector so the pointers stored in Last stay valid. It is
        // cleared each time so entries 0 to 13 line up with persons 3 to 16.
        static std::vector<std::string> names;
        names.clear();
        for (int i = 0; i < 14; ++i)
            names.push_back("Runner " + std::to_string(i + 1));
        for (int i = 0; i < 14; ++i)
            persons[3 + i].Last = names[i].c_str();
        MakeDatabase({{1, "Morning group"}, {2, "Company fitness"}, {3, "Running club Stockholm"}, {4, "Seniors"},
                      {5, "Students"}, {6, "Tennis club"}, {7, "Volleyball"}, {8, "Wellness"}},
                     persons);
        // The protocols are written by raw SQL, so Reload() is needed for the wizard's custom list
        // to show them.
        Exec("INSERT INTO Torvan551Protocols (ID, Name, Creator, AdditionalInfo, Mode, Data) VALUES "
             "(1, 'Intervals 30/30', 'Physio lab', 'Eight intervals of 30 s at 200 W with 30 s at 75 W between.', 0, "
             "X'1E000000C80000001E0000004B000000'), (2, 'Steady 150 W', 'Coach', 'Twenty minutes at 150 W.', 0, "
             "X'B004000096000000'), (3, 'Warm-up ramp', 'Coach', '', 0, X'3C000000320000003C00000064000000')");
        Reload();
        // Set after the database is made. StartWizard puts these values back after the settings
        // file has been read.
        m_settings.PreviousUserID = 2;
        m_settings.PreviousProtocol = 0;
    }

    void Shoot(const QString &name)
    {
        TSelectionForm *f = Form();
        QElapsedTimer clock;
        clock.start();
        // Waits at most 5000 ms for the form's fade to finish. One more round of events then
        // settles the layout before the whole window is grabbed.
        while (f->FadeThread() && !f->FadeThread()->Done && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        const QString file = QDir(ShotsDir()).filePath(
            QStringLiteral("selection-%1-%2x%3.png").arg(name).arg(m_size.width()).arg(m_size.height()));
        EXPECT_TRUE(m_window.grab().save(file)) << file.toStdString();
    }
};

} // namespace

TEST_P(SelectionShots, ThePages)
{
    QDir().mkpath(ShotsDir());
    StartWizard();
    Shoot(QStringLiteral("1-protocol"));
    TSelectionForm *f = Form();
    // Kind 3 leads to the custom settings page, so the stored protocols appear in the later shot.
    f->SelectProtocolOnClick(3);
    Shoot(QStringLiteral("2-groups"));
    // Two taps open the group's person list. One tap on the person describes them for the
    // "2-persons" shot; the second tap takes them.
    ASSERT_TRUE(TapRow(f->GroupsListView, QStringLiteral("Running club Stockholm (14)")));
    ASSERT_TRUE(TapRow(f->GroupsListView, QStringLiteral("Running club Stockholm (14)")));
    ASSERT_TRUE(TapRow(f->PersonsListView, QStringLiteral("Runner 3 Member")));
    Shoot(QStringLiteral("2-persons"));
    ASSERT_TRUE(TapRow(f->PersonsListView, QStringLiteral("Runner 3 Member")));
    Shoot(QStringLiteral("3-custom"));
    // For each other kind: two Backs go from settings to persons to protocol, then the kind is
    // chosen. A click on the last-created-person label jumps straight to the settings page, which
    // the assert checks as step 3.
    for (auto [kind, name] : {std::pair{0, "3-astrand"}, std::pair{4, "3-pwc"}, std::pair{5, "3-manual"},
                              std::pair{1, "3-ymca"}}) {
        f->BackImageClick();
        f->BackImageClick();
        f->SelectProtocolOnClick(kind);
        f->LastCreatedPersonLabelClick();
        ASSERT_EQ(Wizard()->Step(), 3);
        Shoot(QString::fromLatin1(name));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SelectionShots, ScreenSizes(), ScreenSizeName);
