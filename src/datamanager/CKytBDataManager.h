#pragma once

#include "analysis/HrFactorSource.h"
#include "core/CKytCustomProtocol.h"
#include "core/CKytRampProtocol.h"
#include "core/CKytTestSettings.h"
#include "core/TestAttachments.h"
#include "core/TestRecords.h"
#include "database/CBaseKytDataManager.h"
#include "results/TestCache.h"

#include <QString>

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CKytAstrandDataCtrl;
class CKytCustomDataCtrl;
class CKytHrFactorDataCtrl;
class CKytManualDataCtrl;
class CKytProtocolDataCtrl;
class CKytPWCDataCtrl;
class CKytRampDataCtrl;
class CKytRampProtocolDataCtrl;
class CKytSignalsDataCtrl;
class CKytTagDataCtrl;
class CKytTestSettingsDataCtrl;
class CKytTestrefDataCtrl;
class CKytVersionDataCtrl;
class CKytWHODataCtrl;
class CKytYMCADataCtrl;

// The one data manager of the process: a controller per table, the protocol
// lists and each person's stored tests by kind, read once per attachment.
//
// Pointers and references it hands out (persons, groups, protocol list
// elements, cached test lists) are valid until the next AttachDatabase.
// Without a database every operation gives false, 0 or an empty result.
// User-interface thread only.
class CKytBDataManager : public CBaseKytDataManager, public HrFactorSource
{
public:
    static constexpr const char *kSoftwareName = "Torvan 551E Software";
    // Registered in TestReferences in this order.
    static const std::array<const char *, 7> &OwnTestTables();

    // Built on the first call; it then answers the evaluations' heart-rate
    // factor queries.
    static CKytBDataManager *Instance();

    CKytBDataManager();
    ~CKytBDataManager() override;

    // Recreates the controllers on the attached database, records the version,
    // registers the own test tables and reloads protocols and caches.
    void Init() override;
    void RegisterOwnTestTables();
    // An index on PersonID of each own test table, so that reading a person's
    // tests does not scan the table. Made when missing and the file can be
    // written now; false, and the reads scan, otherwise.
    bool AddPersonIndexes();
    // The program's version for "FileVersion" and "ProductVersion"; "" otherwise.
    std::string GetExeFileVersion(const std::string &name) const;
    // Empties the test caches and rereads both protocol lists.
    bool ReloadCaches();

    // The person's tests of a kind: the stored ones (by Name), then those
    // added in this attachment. Read from the table on the first request. A
    // read that fails gives an empty list and is tried again next time.
    std::vector<CKytAstrand> &GetAstrandTests(CKytPerson *person);
    std::vector<CKytCustom> &GetCustomTests(CKytPerson *person);
    std::vector<CKytManual> &GetManualTests(CKytPerson *person);
    std::vector<CKytPWC> &GetPWCTests(CKytPerson *person);
    std::vector<CKytWHO> &GetWHOTests(CKytPerson *person);
    std::vector<CKytYMCA> &GetYMCATests(CKytPerson *person);
    std::vector<CKytRamp> &GetRampTests(CKytPerson *person);

    // Stores a finished test (new ID, creation time when it had none, samples
    // reversed when asked) and appends a copy to the person's list when that
    // list has been read. False, and nothing cached, when it was not stored.
    bool AddAstrandTest(CKytAstrand &test, bool reverseData);
    bool AddCustomTest(CKytCustom &test, bool reverseData);
    bool AddManualTest(CKytManual &test, bool reverseData);
    bool AddPWCTest(CKytPWC &test, bool reverseData);
    bool AddWHOTest(CKytWHO &test, bool reverseData);
    bool AddYMCATest(CKytYMCA &test, bool reverseData);

    // Appends the stored blobs of the record's row to it.
    bool LoadAstrandTestData(CKytAstrand &test);
    bool LoadPWCTestData(CKytPWC &test);
    bool LoadWHOTestData(CKytWHO &test);
    bool LoadYMCATestData(CKytYMCA &test);

    // The test must be an element of its person's list. Deletes the tags and
    // signals of its creation time and table, then its row, then the element.
    // Stops with false at the first failure.
    bool DeleteAstrandTest(CKytAstrand *test);
    bool DeleteCustomTest(CKytCustom *test);
    bool DeleteManualTest(CKytManual *test);
    bool DeletePWCTest(CKytPWC *test);
    bool DeleteWHOTest(CKytWHO *test);
    bool DeleteYMCATest(CKytYMCA *test);
    bool DeleteRampTest(CKytRamp *test);

    // Append the attachments of every test created at that time, by table name.
    bool GetTestTags(std::vector<TestTag> &tags, double created);
    bool GetTestSignals(std::vector<TestSignal> &signalList, double created);
    bool DeleteTestTag(TestTag &tag);
    bool DeleteTestSignal(TestSignal &signal);

    bool GetTestSettings(CKytTestSettings &settings);
    bool InsertTestSettings(CKytTestSettings &settings);
    bool UpdateTestSettings(CKytTestSettings &settings);

    // The heart-rate factor table: see HrFactorSource.
    bool GetHrFactor(int32_t &maxHr, int32_t &age, double &factor) override;

    // The person with the greatest Created above 0 (the first of equals), or none.
    CKytPerson *GetNewestPerson();
    CKytPerson *FindPersonById(int32_t id);

    // Deletes every test of the person in the own tables. Refuses, with a
    // message and nothing deleted, when another program's test table holds
    // rows of the person; false also when a read or a deletion fails.
    bool DeletePersonTests(CKytPerson *person) override;
    // Rows of the seven own test tables; a table that cannot be counted adds 0.
    int CountAllTests() override;
    // Copies what the older program kept in its tables (prefix + "Proto447",
    // "Tags447", "Signa447", "Setti447", "Astra447", "WHO447", "YMCA447",
    // "PWC447", "Man447", "Custom447") into this database for the persons of the
    // groups, by their OldId. What is already here is not written again. A table
    // that cannot be read is named in the status with its error, and a
    // per-person table is then left out for the rest of the run; a failure
    // within a group skips the rest of that group, with a message. Pending
    // events are processed once per person. False only when it cannot run:
    // without a database, while it runs already, or when the database was
    // attached anew during the run (then it stops at once).
    bool ImportOlderSoftware(const std::string &tablePrefix, std::list<CKytGroup> &groups, TQuery &query,
                             const ImportStatus &status, const ImportProgress &progress, int progressValue) override;
    // True while the import runs: the database must not be switched then.
    bool IsImporting() const { return m_importing; }

    // Whether this database holds the imported record already.
    bool AstrandTestExists(CKytAstrand &test);
    bool WHOTestExists(CKytWHO &test);
    bool YMCATestExists(CKytYMCA &test);
    bool PWCTestExists(CKytPWC &test);
    bool ManualTestExists(CKytManual &test);
    bool CustomTestExists(CKytCustom &test);
    bool TagExists(TestTag &tag);
    bool SignalExists(TestSignal &signal);
    bool TestSettingsExists(CKytTestSettings &settings);
    // An equal loaded protocol (name, creator, additional information, mode and
    // steps; not the creation time) gives the imported one its ID.
    bool FindMatchingCustomProtocol(CKytCustomProtocol &protocol);

    // The person's previous result of an Astrand (0), YMCA (1), WHO (2) or PWC
    // (4) test: the value of the second-newest test of the kind with two
    // decimals, " - " and its class name. "" for other kinds and with fewer
    // than two tests.
    QString GetPreviousResultText(CKytPerson *person, int testKind);

    // Every stored custom and ramp protocol; tests and the selection keep
    // pointers to their elements.
    std::vector<CKytCustomProtocol> CustomProtocols;
    std::vector<CKytRampProtocol> RampProtocols;

private:
    template <typename T, typename List>
    std::vector<T> &CachedTests(TestCache<T> &cache, std::vector<T> &noTests, CKytPerson *person, List &&list,
                                bool &ok);
    template <typename T, typename Ctrl>
    bool AddTest(Ctrl *ctrl, TestCache<T> &cache, T &test, bool reverseData);
    template <typename T, typename Ctrl>
    bool DeleteTest(Ctrl *ctrl, TestCache<T> &cache, T *test);
    template <typename T>
    bool DeleteAllOfPerson(CKytPerson *person, std::vector<T> &(CKytBDataManager::*read)(CKytPerson *, bool &),
                           bool (CKytBDataManager::*deleteOne)(T *));
    bool DeleteAttachments(double created, const QString &table);
    void DeleteControllers();
    // The state of one import run.
    class ImportRun;

    // Read lists with the read's outcome; DeletePersonTests needs to know.
    std::vector<CKytAstrand> &AstrandTests(CKytPerson *person, bool &ok);
    std::vector<CKytCustom> &CustomTests(CKytPerson *person, bool &ok);
    std::vector<CKytManual> &ManualTests(CKytPerson *person, bool &ok);
    std::vector<CKytPWC> &PWCTests(CKytPerson *person, bool &ok);
    std::vector<CKytWHO> &WHOTests(CKytPerson *person, bool &ok);
    std::vector<CKytYMCA> &YMCATests(CKytPerson *person, bool &ok);
    std::vector<CKytRamp> &RampTests(CKytPerson *person, bool &ok);

    bool m_registeredHrFactorSource = false;
    bool m_importing = false;

    std::unique_ptr<CKytVersionDataCtrl> m_versionCtrl;
    std::unique_ptr<CKytTestrefDataCtrl> m_testrefCtrl;
    std::unique_ptr<CKytAstrandDataCtrl> m_astrandCtrl;
    std::unique_ptr<CKytCustomDataCtrl> m_customCtrl;
    std::unique_ptr<CKytProtocolDataCtrl> m_protocolCtrl;
    std::unique_ptr<CKytManualDataCtrl> m_manualCtrl;
    std::unique_ptr<CKytWHODataCtrl> m_whoCtrl;
    std::unique_ptr<CKytYMCADataCtrl> m_ymcaCtrl;
    std::unique_ptr<CKytPWCDataCtrl> m_pwcCtrl;
    std::unique_ptr<CKytTagDataCtrl> m_tagCtrl;
    std::unique_ptr<CKytTestSettingsDataCtrl> m_testSettingsCtrl;
    std::unique_ptr<CKytHrFactorDataCtrl> m_hrFactorCtrl;
    std::unique_ptr<CKytSignalsDataCtrl> m_signalsCtrl;
    std::unique_ptr<CKytRampDataCtrl> m_rampCtrl;
    std::unique_ptr<CKytRampProtocolDataCtrl> m_rampProtocolCtrl;

    TestCache<CKytAstrand> m_astrandTests;
    TestCache<CKytCustom> m_customTests;
    TestCache<CKytManual> m_manualTests;
    TestCache<CKytPWC> m_pwcTests;
    TestCache<CKytWHO> m_whoTests;
    TestCache<CKytYMCA> m_ymcaTests;
    TestCache<CKytRamp> m_rampTests;

    // What a person's list is when it could not be read: empty, never cached.
    std::vector<CKytAstrand> m_noAstrand;
    std::vector<CKytCustom> m_noCustom;
    std::vector<CKytManual> m_noManual;
    std::vector<CKytPWC> m_noPWC;
    std::vector<CKytWHO> m_noWHO;
    std::vector<CKytYMCA> m_noYMCA;
    std::vector<CKytRamp> m_noRamp;
};
