#pragma once

#include "core/CKytTestSettings.h"
#include "screens/ScreenControllers.h"

#include <QDate>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class CKytBDataManager;
class CKytCustomProtocol;
class CKytGroup;
class CKytPerson;
class CKytSettings;
class CMainCtrl;
class QTreeWidgetItem;
class QWidget;
class SelectionDialogs;
class TSelectionForm;

// What the wizard works with; a member left empty takes the program's own.
struct SelectionEnvironment
{
    CKytBDataManager *Data = nullptr;
    CKytSettings *Settings = nullptr;
    std::shared_ptr<SelectionDialogs> Dialogs;
    // The day ages are counted on.
    std::function<QDate()> Today;
};

// The bounds of the numbers the wizard hands to a test.
namespace SelectionBounds {
constexpr int32_t MinRpm = 30, MaxRpm = 130;
constexpr int32_t MinHeartRate = 100, MaxHeartRate = 230;
constexpr int32_t MinSeat = 0, MaxSeat = 99;
} // namespace SelectionBounds

// The selection wizard: protocol (step 1), group and person (step 2) and the test
// settings (step 3); the last step stores the person's settings, writes the remembered
// choices to the settings file and hands over to the test screen through the main
// controller. Owns its page. User-interface thread only.
class CKytSelectionCtrl final : public SelectionScreen
{
public:
    // The page is made as a child of owner, filling it, and shows with Show.
    CKytSelectionCtrl(CMainCtrl &main, QWidget *owner, SelectionEnvironment environment = {});
    ~CKytSelectionCtrl() override;

    CKytSelectionCtrl(const CKytSelectionCtrl &) = delete;
    CKytSelectionCtrl &operator=(const CKytSelectionCtrl &) = delete;

    // SelectionScreen
    void Show() override;
    void Hide() override;
    void ShowProceedHideSkip() override;
    CKytPerson *ChosenPerson() const override { return m_person; }
    int32_t ChosenTestKind() const override { return m_testKind; }
    CKytTestSettings ChosenTestSettings() const override { return m_testSettings; }
    CKytCustomProtocol *ChosenCustomProtocol() const override { return m_customProtocol; }

    void ShowProceed();
    void HideSkip();
    void Proceed();
    void Back();
    void GoHome();
    void Skip();
    void SetManualMode(int32_t value) { m_testSettings.SetManualMode(value); }
    void SetHRLimit(int32_t value) { m_testSettings.SetHRLimit(value); }
    void SetIncreaseWatt(int32_t value) { m_testSettings.SetIncreaseWatt(value); }
    void SetStartWatt(int32_t value) { m_testSettings.SetStartWatt(value); }

    // The form's show: texts, remembered persons, skip.
    void SetupForm();
    void PreselectPreviousChoice();
    void ShowProtocolType(int32_t kind);
    void SelectLastCreatedPerson();
    void SelectPreviousPerson();
    void ShowLocation();
    void FillGroupList();
    void ShowGroupDetails(CKytGroup *group);
    void TakeSelectedGroup();
    void ShowGroupPersons(CKytGroup *group);
    void ShowPersonDetails(CKytPerson *person);
    void TakeSelectedPerson();
    void FillCustomProtocolList();
    void ShowCustomProtocol();
    int32_t EnterNumber(int32_t value, const QString &header);
    void LayOutSettingsPage();

    // Whole completed years on the given day.
    static int32_t AgeOn(const CKytPerson &person, const QDate &day);

    TSelectionForm *Form() const;
    int32_t Step() const { return m_step; }
    bool SkipAllowed() const { return m_skip; }
    CKytGroup *ChosenGroup() const { return m_group; }
    SelectionDialogs &Dialogs() const { return *m_env.Dialogs; }

private:
    QString S(const QString &key) const;
    QString ProtocolName() const;
    QString PersonCaption(const CKytPerson &person) const;
    void ShowProtocolPage();
    void ShowPersonPage();
    bool OpenSettingsPage();
    bool FinishSettingsPage();
    bool CustomProtocolRuns() const;
    void StoreTestSettings();
    void SetBold(int page);
    void CloseForm();
    CKytPerson *PreviousPerson() const;
    QDate Today() const;

    CMainCtrl &m_main;
    SelectionEnvironment m_env;
    int32_t m_step = 1;
    bool m_skip = false;
    CKytGroup *m_group = nullptr;
    CKytPerson *m_person = nullptr;
    CKytCustomProtocol *m_customProtocol = nullptr;
    int32_t m_testKind = -1;
    CKytTestSettings m_testSettings;
    CKytGroup *m_previousGroup = nullptr;
    QPointer<TSelectionForm> m_form;
};
