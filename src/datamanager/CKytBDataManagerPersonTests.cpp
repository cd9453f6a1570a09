// The data manager's operations over all of a person's tests.
#include "datamanager/CKytBDataManager.h"

#include "core/CKytPerson.h"
#include "core/SafeFormat.h"
#include "core/TextCtrl.h"
#include "database/CKytTestrefDataCtrl.h"
#include "database/DatabaseErrors.h"
#include "results/CKytAstrandDataCtrl.h"
#include "results/CKytCustomDataCtrl.h"
#include "results/CKytManualDataCtrl.h"
#include "results/CKytPWCDataCtrl.h"
#include "results/CKytRampDataCtrl.h"
#include "results/CKytWHODataCtrl.h"
#include "results/CKytYMCADataCtrl.h"

// Reads one kind of the person's tests through the member pointer `read`, which returns a
// reference to the manager's own vector. It then deletes the front test until the vector is empty.
// The loop ends only because each successful deleteOne removes that test from this same vector.
template <typename T>
bool CKytBDataManager::DeleteAllOfPerson(CKytPerson *person, std::vector<T> &(CKytBDataManager::*read)(CKytPerson *, bool &),
                                         bool (CKytBDataManager::*deleteOne)(T *))
{
    bool readOk = false;
    std::vector<T> &tests = (this->*read)(person, readOk);
    if (!readOk)
        return false; // tests we could not read are tests we did not delete
    while (!tests.empty()) {
        // A failed deletion leaves the test first in the list: stop, never retry it.
        if (!(this->*deleteOne)(&tests.front()))
            return false;
    }
    return true;
}

// Refuses when any test reference from another software still has rows for the person. Otherwise
// it deletes the tests kind by kind and stops at the first failure. Kinds already deleted stay
// deleted.
bool CKytBDataManager::DeletePersonTests(CKytPerson *person)
{
    if (!person || !m_testrefCtrl)
        return false;
    std::vector<CKytTestref> references;
    m_testrefCtrl->GetAll(references);
    m_testrefCtrl->PruneMissingTables(references);
    for (const CKytTestref &reference : references) {
        // The check runs over every reference before anything is deleted, so a refusal leaves all
        // of the person's tests in place.
        if (reference.Software != kSoftwareName && m_testrefCtrl->PersonHasRows(reference, *person)) {
            const QString format = TextCtrl::Instance().GetText(QStringLiteral("CKytBDataManager"),
                                                                QStringLiteral("_TestsInAnotherSoftware"));
            DatabaseErrors::Show(SafeFormat::Format(format, {person->LastName, person->FirstName, reference.Software}));
            return false;
        }
    }

    // One kind after the other.
    if (!DeleteAllOfPerson(person, &CKytBDataManager::AstrandTests, &CKytBDataManager::DeleteAstrandTest))
        return false;
    if (!DeleteAllOfPerson(person, &CKytBDataManager::CustomTests, &CKytBDataManager::DeleteCustomTest))
        return false;
    if (!DeleteAllOfPerson(person, &CKytBDataManager::ManualTests, &CKytBDataManager::DeleteManualTest))
        return false;
    if (!DeleteAllOfPerson(person, &CKytBDataManager::PWCTests, &CKytBDataManager::DeletePWCTest))
        return false;
    if (!DeleteAllOfPerson(person, &CKytBDataManager::WHOTests, &CKytBDataManager::DeleteWHOTest))
        return false;
    if (!DeleteAllOfPerson(person, &CKytBDataManager::YMCATests, &CKytBDataManager::DeleteYMCATest))
        return false;
    return DeleteAllOfPerson(person, &CKytBDataManager::RampTests, &CKytBDataManager::DeleteRampTest);
}

// Adds up Count() of each controller that exists, and a null controller adds nothing. Two
// controllers holding 3 and 5 tests, with the rest null, give 8.
int CKytBDataManager::CountAllTests()
{
    int total = 0;
    auto add = [&](auto &ctrl) {
        if (ctrl)
            total += ctrl->Count();
    };
    add(m_astrandCtrl);
    add(m_customCtrl);
    add(m_manualCtrl);
    add(m_whoCtrl);
    add(m_ymcaCtrl);
    add(m_pwcCtrl);
    add(m_rampCtrl);
    return total;
}
