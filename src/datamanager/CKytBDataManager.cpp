/*
 * Owns one data controller per table and caches each person's tests by kind, over the database
 * returned by GetDatabase. Init must run first: it records the version, registers its own test
 * tables, builds every controller, adds a column and the person indexes, and reloads the protocol
 * lists. Each test getter reads a person's tests once through its controller and from then on
 * returns the cached vector by reference. AddTest and DeleteTest change the database first and the
 * cache after. Deleting a test also deletes the tags and signals filed under its creation time and
 * table name.
 */
#include "datamanager/CKytBDataManager.h"

#include "core/TorvanVersion.h"
#include "database/CKytHrFactorDataCtrl.h"
#include "database/CKytProtocolDataCtrl.h"
#include "database/CKytRampProtocolDataCtrl.h"
#include "database/CKytSignalsDataCtrl.h"
#include "database/CKytTagDataCtrl.h"
#include "database/CKytTestSettingsDataCtrl.h"
#include "database/CKytTestrefDataCtrl.h"
#include "database/CKytVersionDataCtrl.h"
#include "results/CKytAstrandDataCtrl.h"
#include "results/CKytCustomDataCtrl.h"
#include "results/CKytManualDataCtrl.h"
#include "results/CKytPWCDataCtrl.h"
#include "results/CKytRampDataCtrl.h"
#include "results/CKytWHODataCtrl.h"
#include "results/CKytYMCADataCtrl.h"

#include <algorithm>

const std::array<const char *, 7> &CKytBDataManager::OwnTestTables()
{
    // The seven test tables this manager writes, used both for registration in the test reference
    // table and for the person indexes.
    static const std::array<const char *, 7> tables = {
        "Torvan551AstrandTests", "Torvan551CustomTests", "Torvan551ManualTests", "Torvan551YMCATests",
        "Torvan551WHOTests",     "Torvan551PWCTests",    "Torvan551RampTests",
    };
    return tables;
}

CKytBDataManager *CKytBDataManager::Instance()
{
    // One instance for the process; the flag limits HrFactorSource registration to the first call.
    static CKytBDataManager manager;
    if (!manager.m_registeredHrFactorSource) {
        HrFactorSource::Register(&manager);
        manager.m_registeredHrFactorSource = true;
    }
    return &manager;
}

CKytBDataManager::CKytBDataManager() = default;

CKytBDataManager::~CKytBDataManager()
{
    // Unregistered first, so the source is not reached while the controllers are being destroyed.
    if (m_registeredHrFactorSource)
        HrFactorSource::Register(nullptr);
    DeleteControllers();
}

void CKytBDataManager::DeleteControllers()
{
    m_versionCtrl.reset();
    m_testrefCtrl.reset();
    m_astrandCtrl.reset();
    m_customCtrl.reset();
    m_protocolCtrl.reset();
    m_pwcCtrl.reset();
    m_manualCtrl.reset();
    m_whoCtrl.reset();
    m_ymcaCtrl.reset();
    m_tagCtrl.reset();
    m_testSettingsCtrl.reset();
    m_hrFactorCtrl.reset();
    m_signalsCtrl.reset();
    m_rampCtrl.reset();
    m_rampProtocolCtrl.reset();
}

void CKytBDataManager::Init()
{
    // Init can run again: the old controllers are dropped before new ones are built on the current
    // database.
    DeleteControllers();
    CaKytDatabase *db = GetDatabase();

    m_versionCtrl = std::make_unique<CKytVersionDataCtrl>(db);
    std::string stored;
    m_versionCtrl->GetVersion(kSoftwareName, stored);
    // With no stored version, the row is inserted and stored is set to the current version, so the
    // update below does not also run.
    if (stored.empty()) {
        m_versionCtrl->Insert(kSoftwareName, GetExeFileVersion("FileVersion"));
        stored = GetExeFileVersion("FileVersion");
    }
    // A different stored version is overwritten with the one GetExeFileVersion returns.
    if (stored != GetExeFileVersion("FileVersion"))
        m_versionCtrl->Update(kSoftwareName, GetExeFileVersion("FileVersion"));

    m_testrefCtrl = std::make_unique<CKytTestrefDataCtrl>(db);
    // Needs m_testrefCtrl, so the reference controller must be built before this call.
    RegisterOwnTestTables();

    m_astrandCtrl = std::make_unique<CKytAstrandDataCtrl>(db);
    m_customCtrl = std::make_unique<CKytCustomDataCtrl>(db);
    m_protocolCtrl = std::make_unique<CKytProtocolDataCtrl>(db);
    m_pwcCtrl = std::make_unique<CKytPWCDataCtrl>(db);
    m_manualCtrl = std::make_unique<CKytManualDataCtrl>(db);
    m_whoCtrl = std::make_unique<CKytWHODataCtrl>(db);
    m_ymcaCtrl = std::make_unique<CKytYMCADataCtrl>(db);
    m_tagCtrl = std::make_unique<CKytTagDataCtrl>(db);
    m_testSettingsCtrl = std::make_unique<CKytTestSettingsDataCtrl>(db);
    m_hrFactorCtrl = std::make_unique<CKytHrFactorDataCtrl>(db);
    m_signalsCtrl = std::make_unique<CKytSignalsDataCtrl>(db);
    m_rampCtrl = std::make_unique<CKytRampDataCtrl>(db);
    m_rampProtocolCtrl = std::make_unique<CKytRampProtocolDataCtrl>(db);

    // The column is added before any settings are read, so an older database gets it too.
    m_testSettingsCtrl->AddColumnIfMissing("Torvan551TestSettings", "RampProtocolID", "integer");
    AddPersonIndexes();
    // Runs last because it needs the protocol controllers built above; custom and ramp test reads
    // then use the protocol lists it fills.
    ReloadCaches();
}

bool CKytBDataManager::AddPersonIndexes()
{
    CaKytDatabase *db = GetDatabase();
    if (!db)
        return false;
    std::vector<PlainIndex> indexes;
    for (const char *table : OwnTestTables())
        indexes.push_back({std::string(table) + "_PersonID", table, "PersonID"});
    // Without them a person's tests are still read, by a scan of the table.
    return db->AddIndexesIfMissing(indexes);
}

void CKytBDataManager::RegisterOwnTestTables()
{
    if (!m_testrefCtrl)
        return;
    std::vector<CKytTestref> references;
    // Read once before the loop, so tables inserted by the loop are not in the list; the seven
    // names differ, so no table is inserted twice.
    m_testrefCtrl->GetAll(references);
    for (const char *table : OwnTestTables()) {
        // Registered by anyone counts: another program may own a table of the same name.
        const bool registered = std::any_of(references.begin(), references.end(),
                                            [&](const CKytTestref &r) { return r.TableName == table; });
        if (registered)
            continue;
        CKytTestref reference;
        reference.SetSoftware(kSoftwareName);
        reference.SetTableName(table);
        m_testrefCtrl->Insert(reference);
    }
}

std::string CKytBDataManager::GetExeFileVersion(const std::string &name) const
{
    // Both names give the same build version string; any other name gives an empty string.
    if (name == "FileVersion" || name == "ProductVersion")
        return TORVAN_VERSION;
    return {};
}

bool CKytBDataManager::ReloadCaches()
{
    // Vectors handed out earlier by the test getters point into these maps and are no longer valid
    // once they are cleared.
    m_astrandTests.clear();
    m_customTests.clear();
    m_manualTests.clear();
    m_pwcTests.clear();
    m_whoTests.clear();
    m_ymcaTests.clear();
    m_rampTests.clear();
    CustomProtocols.clear();
    RampProtocols.clear();
    // Each protocol list is refilled only when its controller exists; without one it stays empty.
    if (m_protocolCtrl)
        m_protocolCtrl->GetProtocols(CustomProtocols);
    if (m_rampProtocolCtrl)
        m_rampProtocolCtrl->GetRampProtocols(RampProtocols);
    return true;
}

// --- the per-kind family -------------------------------------------------------

template <typename T, typename List>
std::vector<T> &CKytBDataManager::CachedTests(TestCache<T> &cache, std::vector<T> &noTests, CKytPerson *person,
                                              List &&list, bool &ok)
{
    ok = true;
    // A person already in the cache, even with no tests, is returned without touching the
    // database.
    if (auto it = cache.find(person); it != cache.end())
        return it->second;
    // A null person gives ok false and no read at all.
    ok = person && list();
    // Looked up again because the read was handed the cache map itself and may have added this
    // person's entry.
    if (auto it = cache.find(person); it != cache.end())
        return it->second;
    if (!ok) {
        // The shared empty vector is cleared each time, since an earlier caller may have changed
        // what it holds.
        noTests.clear();
        return noTests;
    }
    return cache[person]; // no rows: not read again in this attachment
}

std::vector<CKytAstrand> &CKytBDataManager::AstrandTests(CKytPerson *person, bool &ok)
{
    // The lambda captures person and the cache by reference and runs only on a cache miss.
    return CachedTests(m_astrandTests, m_noAstrand, person,
                       [&] { return m_astrandCtrl && m_astrandCtrl->GetTests(person, m_astrandTests); }, ok);
}

std::vector<CKytCustom> &CKytBDataManager::CustomTests(CKytPerson *person, bool &ok)
{
    return CachedTests(m_customTests, m_noCustom, person,
                       [&] { return m_customCtrl && m_customCtrl->GetTests(person, m_customTests, CustomProtocols); },
                       ok);
}

std::vector<CKytManual> &CKytBDataManager::ManualTests(CKytPerson *person, bool &ok)
{
    return CachedTests(m_manualTests, m_noManual, person,
                       [&] { return m_manualCtrl && m_manualCtrl->GetTests(person, m_manualTests); }, ok);
}

std::vector<CKytPWC> &CKytBDataManager::PWCTests(CKytPerson *person, bool &ok)
{
    return CachedTests(m_pwcTests, m_noPWC, person,
                       [&] { return m_pwcCtrl && m_pwcCtrl->GetTests(person, m_pwcTests); }, ok);
}

std::vector<CKytWHO> &CKytBDataManager::WHOTests(CKytPerson *person, bool &ok)
{
    return CachedTests(m_whoTests, m_noWHO, person,
                       [&] { return m_whoCtrl && m_whoCtrl->GetTests(person, m_whoTests); }, ok);
}

std::vector<CKytYMCA> &CKytBDataManager::YMCATests(CKytPerson *person, bool &ok)
{
    return CachedTests(m_ymcaTests, m_noYMCA, person,
                       [&] { return m_ymcaCtrl && m_ymcaCtrl->GetTests(person, m_ymcaTests); }, ok);
}

std::vector<CKytRamp> &CKytBDataManager::RampTests(CKytPerson *person, bool &ok)
{
    return CachedTests(m_rampTests, m_noRamp, person,
                       [&] { return m_rampCtrl && m_rampCtrl->GetTests(person, m_rampTests, RampProtocols); }, ok);
}

std::vector<CKytAstrand> &CKytBDataManager::GetAstrandTests(CKytPerson *person)
{
    // These forms drop the success flag, so an empty vector can mean either no tests or a failed
    // read.
    bool ok;
    return AstrandTests(person, ok);
}

std::vector<CKytCustom> &CKytBDataManager::GetCustomTests(CKytPerson *person)
{
    bool ok;
    return CustomTests(person, ok);
}

std::vector<CKytManual> &CKytBDataManager::GetManualTests(CKytPerson *person)
{
    bool ok;
    return ManualTests(person, ok);
}

std::vector<CKytPWC> &CKytBDataManager::GetPWCTests(CKytPerson *person)
{
    bool ok;
    return PWCTests(person, ok);
}

std::vector<CKytWHO> &CKytBDataManager::GetWHOTests(CKytPerson *person)
{
    bool ok;
    return WHOTests(person, ok);
}

std::vector<CKytYMCA> &CKytBDataManager::GetYMCATests(CKytPerson *person)
{
    bool ok;
    return YMCATests(person, ok);
}

std::vector<CKytRamp> &CKytBDataManager::GetRampTests(CKytPerson *person)
{
    bool ok;
    return RampTests(person, ok);
}

template <typename T, typename Ctrl>
bool CKytBDataManager::AddTest(Ctrl *ctrl, TestCache<T> &cache, T &test, bool reverseData)
{
    if (!ctrl) {
        // Still newest first, as after any other failed save.
        if (reverseData)
            std::reverse(test.GetData().begin(), test.GetData().end());
        return false;
    }
    // The controller receives reverseData itself and handles the data order on this path.
    if (!ctrl->InsertTest(test, reverseData))
        return false;
    // Only a person whose tests are already cached gets the copy; otherwise the next getter call
    // reads it from the database together with the rest.
    if (auto it = cache.find(test.GetPerson()); it != cache.end())
        it->second.push_back(test);
    return true;
}

bool CKytBDataManager::AddAstrandTest(CKytAstrand &test, bool reverseData)
{
    return AddTest(m_astrandCtrl.get(), m_astrandTests, test, reverseData);
}

bool CKytBDataManager::AddCustomTest(CKytCustom &test, bool reverseData)
{
    return AddTest(m_customCtrl.get(), m_customTests, test, reverseData);
}

bool CKytBDataManager::AddManualTest(CKytManual &test, bool reverseData)
{
    return AddTest(m_manualCtrl.get(), m_manualTests, test, reverseData);
}

bool CKytBDataManager::AddPWCTest(CKytPWC &test, bool reverseData)
{
    return AddTest(m_pwcCtrl.get(), m_pwcTests, test, reverseData);
}

bool CKytBDataManager::AddWHOTest(CKytWHO &test, bool reverseData)
{
    return AddTest(m_whoCtrl.get(), m_whoTests, test, reverseData);
}

bool CKytBDataManager::AddYMCATest(CKytYMCA &test, bool reverseData)
{
    return AddTest(m_ymcaCtrl.get(), m_ymcaTests, test, reverseData);
}

bool CKytBDataManager::LoadAstrandTestData(CKytAstrand &test)
{
    // Loads the test's blob data on demand; false when the controller has not been built.
    return m_astrandCtrl && m_astrandCtrl->LoadBlobs(test);
}

bool CKytBDataManager::LoadPWCTestData(CKytPWC &test)
{
    return m_pwcCtrl && m_pwcCtrl->LoadBlobs(test);
}

bool CKytBDataManager::LoadWHOTestData(CKytWHO &test)
{
    return m_whoCtrl && m_whoCtrl->LoadBlobs(test);
}

bool CKytBDataManager::LoadYMCATestData(CKytYMCA &test)
{
    return m_ymcaCtrl && m_ymcaCtrl->LoadBlobs(test);
}

bool CKytBDataManager::DeleteAttachments(double created, const QString &table)
{
    // Other programs attach to tests of their own tables by the same time: only
    // what names this test's table is this test's.
    auto ours = [&](const QString &name) { return name.compare(table, Qt::CaseInsensitive) == 0; };
    std::vector<TestTag> tags;
    // Tags and signals are found by creation time alone, which tests in other programs' tables can
    // share.
    if (!GetTestTags(tags, created))
        return false;
    for (TestTag &tag : tags) {
        // Stops at the first failed deletion; whatever was deleted before it stays deleted.
        if (ours(tag.TableName) && !DeleteTestTag(tag))
            return false;
    }
    std::vector<TestSignal> signalList;
    if (!GetTestSignals(signalList, created))
        return false;
    for (TestSignal &signal : signalList) {
        if (ours(signal.TableName) && !DeleteTestSignal(signal))
            return false;
    }
    return true;
}

template <typename T, typename Ctrl>
bool CKytBDataManager::DeleteTest(Ctrl *ctrl, TestCache<T> &cache, T *test)
{
    if (!ctrl || !test)
        return false;
    // The cache entry is looked up before the row is deleted.
    const auto it = cache.find(test->GetPerson());
    // Attachments go first, and if any of those deletions fails, the test row is kept.
    if (!DeleteAttachments(test->GetCreated(), QString::fromLatin1(ctrl->TableName())) || !ctrl->Delete(*test))
        return false;
    if (it == cache.end())
        return false; // the row is gone all the same
    std::vector<T> &tests = it->second;
    // Matched first by address, for a pointer into this cache, then by ID, for a pointer to a
    // copy.
    auto element = std::find_if(tests.begin(), tests.end(), [&](const T &t) { return &t == test; });
    if (element == tests.end()) {
        const int32_t id = test->GetID();
        element = std::find_if(tests.begin(), tests.end(), [&](const T &t) { return t.GetID() == id; });
    }
    // A test not found in the cache leaves the cache unchanged and gives false, even though its
    // row was deleted.
    if (element == tests.end())
        return false;
    tests.erase(element);
    return true;
}

bool CKytBDataManager::DeleteAstrandTest(CKytAstrand *test)
{
    return DeleteTest(m_astrandCtrl.get(), m_astrandTests, test);
}

bool CKytBDataManager::DeleteCustomTest(CKytCustom *test)
{
    return DeleteTest(m_customCtrl.get(), m_customTests, test);
}

bool CKytBDataManager::DeleteManualTest(CKytManual *test)
{
    return DeleteTest(m_manualCtrl.get(), m_manualTests, test);
}

bool CKytBDataManager::DeletePWCTest(CKytPWC *test)
{
    return DeleteTest(m_pwcCtrl.get(), m_pwcTests, test);
}

bool CKytBDataManager::DeleteWHOTest(CKytWHO *test)
{
    return DeleteTest(m_whoCtrl.get(), m_whoTests, test);
}

bool CKytBDataManager::DeleteYMCATest(CKytYMCA *test)
{
    return DeleteTest(m_ymcaCtrl.get(), m_ymcaTests, test);
}

bool CKytBDataManager::DeleteRampTest(CKytRamp *test)
{
    return DeleteTest(m_rampCtrl.get(), m_rampTests, test);
}

// --- tags, signals, settings, factors ------------------------------------------

bool CKytBDataManager::GetTestTags(std::vector<TestTag> &tags, double created)
{
    // This and the calls below pass straight through to their controller and give false when Init
    // has not built it.
    return m_tagCtrl && m_tagCtrl->GetTags(tags, created);
}

bool CKytBDataManager::GetTestSignals(std::vector<TestSignal> &signalList, double created)
{
    return m_signalsCtrl && m_signalsCtrl->GetSignals(signalList, created);
}

bool CKytBDataManager::DeleteTestTag(TestTag &tag)
{
    return m_tagCtrl && m_tagCtrl->Delete(tag);
}

bool CKytBDataManager::DeleteTestSignal(TestSignal &signal)
{
    return m_signalsCtrl && m_signalsCtrl->Delete(signal);
}

bool CKytBDataManager::GetTestSettings(CKytTestSettings &settings)
{
    return m_testSettingsCtrl && m_testSettingsCtrl->GetByPerson(settings);
}

bool CKytBDataManager::InsertTestSettings(CKytTestSettings &settings)
{
    return m_testSettingsCtrl && m_testSettingsCtrl->Insert(settings);
}

bool CKytBDataManager::UpdateTestSettings(CKytTestSettings &settings)
{
    return m_testSettingsCtrl && m_testSettingsCtrl->Update(settings);
}

bool CKytBDataManager::GetHrFactor(int32_t &maxHr, int32_t &age, double &factor)
{
    return m_hrFactorCtrl && m_hrFactorCtrl->GetFactor(maxHr, age, factor);
}

// --- persons -------------------------------------------------------------------

CKytPerson *CKytBDataManager::GetNewestPerson()
{
    CKytPerson *newest = nullptr;
    // Starts at 0.0, so only a person with Created above zero can be chosen; on equal times, the
    // first one met stays.
    double greatest = 0.0;
    // Walks every person of every group through the groups' own iteration, so nested walks share
    // that iteration state.
    for (CKytGroup *group = FirstGroup(); group; group = NextGroup()) {
        for (CKytPerson *person = group->FirstPerson(); person; person = group->NextPerson()) {
            if (person->Created > greatest) {
                greatest = person->Created;
                newest = person;
            }
        }
    }
    return newest;
}

CKytPerson *CKytBDataManager::FindPersonById(int32_t id)
{
    for (CKytGroup *group = FirstGroup(); group; group = NextGroup()) {
        for (CKytPerson *person = group->FirstPerson(); person; person = group->NextPerson()) {
            // The first person with that ID in group order is returned.
            if (person->ID == id)
                return person;
        }
    }
    return nullptr;
}
