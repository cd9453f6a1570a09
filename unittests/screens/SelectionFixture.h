#pragma once

#include "core/CKytSettings.h"
#include "datamanager/CKytBDataManager.h"
#include "screens/CKytSelectionCtrl.h"
#include "screens/CMainCtrl.h"
#include "screens/SelectionDialogs.h"
#include "screens/TSelectionForm.h"

#include "support/AnswersGiven.h"
#include "support/TempDir.h"

#include <QDate>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The dialogs answered as a user would: the pad gives the queued numbers (or gives the
// value back), the questionnaire is counted, notices are written down.
class RecordingSelectionDialogs final : public SelectionDialogs
{
public:
    int32_t EnterNumber(QWidget *, int32_t value, const QString &header) override
    {
        Headers.push_back(header);
        return NextAnswer(PadAnswers, value); // the value stays when none is left
    }
    void AskPwcApplicability(QWidget *) override { ++Questionnaires; }
    void Notify(const QString &text) override { Notices.push_back(text); }

    std::deque<int32_t> PadAnswers;
    std::vector<QString> Headers;
    std::vector<QString> Notices;
    int Questionnaires = 0;
};

// What the test screen was given when the wizard handed over.
struct HandOver
{
    CKytPerson *Person = nullptr;
    int32_t Kind = -1;
    CKytTestSettings Settings;
    CKytCustomProtocol *Protocol = nullptr;
};

// The wizard under the real main controller, on a database file that another program
// wrote (raw SQL), with a settings file of its own, a fixed "today" and recorded dialogs.
class SelectionFixture : public ::testing::Test
{
protected:
    struct Person
    {
        int Id;
        int Group;
        const char *Last;
        const char *First;
        QDate Birth = QDate(1980, 1, 1);
        int HeightCm = 175;
        int WeightGrams = 75000;
        const char *Sex = "M";
        double Created = 100.0;
    };

    void SetUp() override;
    void TearDown() override;

    // A file with these groups (ID, name) and persons; the data manager attached to it.
    void MakeDatabase(const std::vector<std::pair<int, const char *>> &groups, const std::vector<Person> &persons);
    // Two groups, five persons: the standard fixture.
    void MakeStandardDatabase();
    void Exec(const std::string &sql);
    std::string Scalar(const std::string &sql);
    // Rereads the protocol lists after raw writes.
    void Reload();

    // The main controller and the wizard's page, shown.
    void StartWizard();
    CKytSelectionCtrl *Wizard() const;
    TSelectionForm *Form() const;
    // A tap on the list row with this caption.
    bool TapRow(QTreeWidget *list, const QString &caption);
    // Protocol, group and person by taps (two on each row), ending on the settings page.
    void ChooseUpToSettings(int kind, const QString &group, const QString &person);
    // The value of a key of the written settings file; nullopt when missing.
    std::optional<QByteArray> IniValue(const char *section, const char *key) const;

    QWidget m_window;
    QDate m_today = QDate(2014, 9, 15);
    CKytSettings m_settings;
    std::shared_ptr<RecordingSelectionDialogs> m_dialogs = std::make_shared<RecordingSelectionDialogs>();
    std::shared_ptr<std::vector<HandOver>> m_handOvers = std::make_shared<std::vector<HandOver>>();
    std::shared_ptr<int> m_saves = std::make_shared<int>(0);
    CKytBDataManager m_data;
    std::unique_ptr<CMainCtrl> m_main;
    TempDir m_dir;
    std::string m_dbPath;
    QString m_iniPath;
    QSize m_size = QSize(1280, 800);
};
