// The import from the older program's tables.
#include "datamanager/CKytBDataManager.h"

#include "core/AnsiText.h"
#include "core/CKytPerson.h"
#include "core/SafeFormat.h"
#include "core/TextCtrl.h"
#include "database/CKytProtocolDataCtrl.h"
#include "database/CKytSignalsDataCtrl.h"
#include "database/CKytTagDataCtrl.h"
#include "database/CKytTestSettingsDataCtrl.h"
#include "database/DatabaseErrors.h"
#include "database/TQuery.h"
#include "results/CKytAstrandDataCtrl.h"
#include "results/CKytCustomDataCtrl.h"
#include "results/CKytManualDataCtrl.h"
#include "results/CKytPWCDataCtrl.h"
#include "results/CKytWHODataCtrl.h"
#include "results/CKytYMCADataCtrl.h"
#include "results/OldTestImport.h"

#include <QCoreApplication>

#include <array>
#include <exception>

namespace {

// A missing context or an unloaded language file must not end the import, nor
// leave its messages blank.
template <typename Lookup>
QString TextOr(Lookup &&lookup, const char *fallback)
{
    // Only a std::exception from the lookup is caught here, and an empty text is treated the same
    // way, so either one gives the fallback.
    try {
        const QString text = lookup();
        if (!text.isEmpty())
            return text;
    } catch (const std::exception &) {
    }
    // The fallback is English text, built from UTF-8 bytes.
    return QString::fromUtf8(fallback);
}

// Shown as the status once at the start of each group, before its first person.
QString TestsText()
{
    return TextOr([] { return TextCtrl::Instance().GetText(QStringLiteral("CKytBDataManager"), QStringLiteral("_Tests")); },
                  "Importing the tests of the older program...");
}

// The two %s are filled with the first and the last name of the person whose import failed, in
// that order.
QString ErrorConvertingText()
{
    return TextOr(
        [] { return TextCtrl::Instance().GetText(QStringLiteral("CKytBDataManager"), QStringLiteral("_ErrorConverting")); },
        "The tests of %s %s could not be converted. The other persons of the group were not imported.");
}

// The first %s is the prefixed table name, the second the error text.
QString TableNotImportedText()
{
    return TextOr(
        [] {
            return TextCtrl::Instance().GetText(QStringLiteral("CKytBDataManager"), QStringLiteral("_TableNotImported"));
        },
        "%s was not imported: %s");
}

// Used both for matching within a run and for FindMatchingCustomProtocol, so the two agree on what
// counts as the same protocol.
bool SameProtocol(const CKytCustomProtocol &a, const CKytCustomProtocol &b)
{
    // Not the creation time: the import gives every protocol it reads the present one.
    return a.Name == b.Name && a.Creator == b.Creator && a.AdditionalInfo == b.AdditionalInfo && a.Mode == b.Mode
        && a.Steps == b.Steps;
}

// Returns the first equal element as a pointer into the vector, so it is only good until that
// vector grows.
const CKytCustomProtocol *FindEqual(const std::vector<CKytCustomProtocol> &protocols, const CKytCustomProtocol &p)
{
    for (const CKytCustomProtocol &candidate : protocols) {
        if (SameProtocol(candidate, p))
            return &candidate;
    }
    return nullptr;
}

// The data manager was attached to another database while the import waited:
// its groups, persons and controllers are no longer those the run began with.
struct DatabaseGone
{
};

} // namespace

// One run: its state lives as long as the run.
class CKytBDataManager::ImportRun
{
public:
    // The attachment number is recorded now; every later CheckAttachment compares against it. The
    // string and callback references belong to the caller, so a run must not outlive the
    // ImportOlderSoftware call that made it.
    ImportRun(CKytBDataManager &manager, const std::string &prefix, TQuery &query, const ImportStatus &status,
              const ImportProgress &progress, int progressValue)
        : m_manager(manager), m_prefix(prefix), m_query(query), m_status(status), m_progress(progress),
          m_progressValue(progressValue), m_attachment(manager.AttachmentNumber())
    {
        // Every per-person table starts enabled, and SwitchOff only ever disables one.
        m_on.fill(true);
    }

    bool Run(std::list<CKytGroup> &groups)
    {
        try {
            // Protocols come first: each person's custom tests may only point at the protocols
            // this step puts in m_protocols.
            Guarded("Proto447", [&](const std::string &table) { return ImportProtocols(table); });
            Guarded("Tags447", [&](const std::string &table) { return ImportTags(table); });
            Guarded("Signa447", [&](const std::string &table) { return ImportSignals(table); });
            // Both old tables may lack the column; a failure shows when they are read.
            Guarded("Astra447", [&](const std::string &table) {
                // The step always returns true, so this table is named as skipped only when the
                // call throws.
                CKytAstrandDataCtrl::EnsureOldColumn(table, "WorkloadInfo", "BLOB(0,2)", "0", m_query);
                return true;
            });
            // The manual table gets its column from the Astrand controller's helper too.
            Guarded("Man447", [&](const std::string &table) {
                CKytAstrandDataCtrl::EnsureOldColumn(table, "WorkloadInfo", "BLOB(0,2)", "0", m_query);
                return true;
            });
            // ImportGroup handles its own failures, so only DatabaseGone ends this loop early.
            for (CKytGroup &group : groups)
                ImportGroup(group);
        } catch (const DatabaseGone &) {
            // The groups and persons may belong to the previous attachment, so nothing more is
            // done with them.
            return false;
        }
        return true;
    }

private:
    // Indexes m_on; SwitchCount sizes the array and is not a table.
    enum Switch { Settings, Astrand, WHO, YMCA, PWC, Manual, Custom, SwitchCount };

    // The throw unwinds through Guarded and ImportGroup, which both rethrow it, up to Run.
    void CheckAttachment() const
    {
        if (m_manager.AttachmentNumber() != m_attachment)
            throw DatabaseGone{};
    }

    // The check comes after the callback, because the callback itself may have attached another
    // database.
    void Status(const QString &text)
    {
        if (m_status)
            m_status(AnsiText::FromQString(text));
        CheckAttachment();
    }

    void Skipped(const std::string &table, const std::string &error)
    {
        Status(SafeFormat::Format(TableNotImportedText(), {table, error}));
    }

    // A table read before the persons: a failure is named and the run goes on.
    template <typename Step>
    void Guarded(const char *name, Step &&step)
    {
        // For example, prefix "Old" and name "Tags447" read the table "OldTags447".
        const std::string table = m_prefix + name;
        try {
            // A step that returns false gives no reason of its own, so the query's last error is
            // reported.
            if (!step(table))
                Skipped(table, m_query.LastError());
        } catch (const DatabaseGone &) {
            // Rethrown so that a new attachment stops the whole run instead of being reported as a
            // skipped table.
            throw;
        } catch (const std::exception &e) {
            // The run goes on with the next table after this is reported.
            Skipped(table, e.what());
        }
    }

    bool ImportProtocols(const std::string &table)
    {
        std::vector<CKytCustomProtocol> read;
        // On failure m_protocols stays empty, so no imported custom test can be linked to a
        // protocol.
        if (!CKytProtocolDataCtrl::ImportFromOldTable(table, read, m_query))
            return false; // none written, so none for the custom tests to point at
        // The stored ones as they are now, with those written in this run: a
        // protocol imported before is matched, not written again.
        std::vector<CKytCustomProtocol> stored;
        m_manager.m_protocolCtrl->GetProtocols(stored);
        for (CKytCustomProtocol &protocol : read) {
            if (const CKytCustomProtocol *equal = FindEqual(stored, protocol)) {
                // A protocol that matches takes the stored ID, so tests point at the existing row
                // and no duplicate is written.
                protocol.SetID(equal->ID);
                m_protocols.push_back(protocol);
            } else if (m_manager.m_protocolCtrl->Insert(protocol)) {
                m_protocols.push_back(protocol);
                // Added to the stored list too, so a later equal protocol in the same old table is
                // matched instead of inserted a second time.
                stored.push_back(protocol);
            }
            // A protocol that was not written cannot be a custom test's protocol.
        }
        return true;
    }

    // Each tag that already exists is skipped. A failed insert is not checked and does not stop
    // the remaining tags.
    bool ImportTags(const std::string &table)
    {
        std::vector<TestTag> tags;
        if (!CKytTagDataCtrl::ImportFromOldTable(table, tags, m_query))
            return false;
        for (TestTag &tag : tags) {
            if (!m_manager.TagExists(tag))
                m_manager.m_tagCtrl->Insert(tag);
        }
        return true;
    }

    // Works like ImportTags: each signal that already exists is skipped, and a failed insert does
    // not stop the rest.
    bool ImportSignals(const std::string &table)
    {
        std::vector<TestSignal> signalList;
        if (!CKytSignalsDataCtrl::ImportFromOldTable(table, signalList, m_query))
            return false;
        for (TestSignal &signal : signalList) {
            if (!m_manager.SignalExists(signal))
                m_manager.m_signalsCtrl->Insert(signal);
        }
        return true;
    }

    void ImportGroup(CKytGroup &group)
    {
        // Taken first, so that a walk over the group from an event handler
        // cannot move this one.
        std::vector<CKytPerson *> persons;
        for (CKytPerson *person = group.FirstPerson(); person; person = group.NextPerson())
            persons.push_back(person);
        // Starting with the first person means a failure before the loop still names someone; an
        // empty group gives empty names.
        CKytPerson *current = persons.empty() ? nullptr : persons.front();
        try {
            Status(TestsText());
            for (CKytPerson *person : persons) {
                current = person;
                // Pending events are processed only when an application object exists. A handler
                // may attach another database, so the attachment is checked right after.
                if (QCoreApplication::instance())
                    QCoreApplication::processEvents();
                CheckAttachment();
                // Counted before the call: a call that fails does not repeat the number.
                const int counter = m_counter++;
                if (m_progress)
                    m_progress(counter, m_progressValue);
                // The progress callback may also have attached another database.
                CheckAttachment();
                ImportPerson(person);
            }
        } catch (const DatabaseGone &) {
            throw;
        } catch (...) {
            const QString first = current ? current->FirstName : QString();
            const QString last = current ? current->LastName : QString();
            DatabaseErrors::Show(SafeFormat::Format(ErrorConvertingText(), {first, last}));
        }
    }

    void ImportPerson(CKytPerson *person)
    {
        CKytTestSettings settings;
        // After the first failure the settings table is not read for later persons, so its error
        // is reported once.
        if (m_on[Settings] && !CKytTestSettingsDataCtrl::ImportFromOldTable(m_prefix + "Setti447", settings, person, m_query))
            SwitchOff(Settings, "Setti447");
        // A Person still unset here means the old table gave no settings for this person, or the
        // table is switched off.
        if (settings.Person && !m_manager.TestSettingsExists(settings)) {
            // Settings the person has already are kept; inserting would only fail.
            CKytTestSettings stored;
            stored.SetPerson(person);
            // GetTestSettings succeeds when the person already has stored settings; those are left
            // untouched.
            if (!m_manager.GetTestSettings(stored))
                m_manager.InsertTestSettings(settings);
        }

        CKytBDataManager &m = m_manager;
        // The kinds are imported in order: Astrand, WHO, YMCA, PWC, Manual, Custom. A failure
        // switches off only its own kind.
        ImportKind<CKytAstrand>(Astrand, "Astra447", m.m_astrandCtrl.get(),
                                [&](const std::string &t, TestCache<CKytAstrand> &map) {
                                    return CKytAstrandDataCtrl::ImportFromOldTable(t, person, map, m_query);
                                });
        ImportKind<CKytWHO>(WHO, "WHO447", m.m_whoCtrl.get(), [&](const std::string &t, TestCache<CKytWHO> &map) {
            return CKytWHODataCtrl::ImportFromOldTable(t, person, map, m_query);
        });
        ImportKind<CKytYMCA>(YMCA, "YMCA447", m.m_ymcaCtrl.get(),
                             [&](const std::string &t, TestCache<CKytYMCA> &map) {
                                 return CKytYMCADataCtrl::ImportFromOldTable(t, person, map, m_query);
                             });
        ImportKind<CKytPWC>(PWC, "PWC447", m.m_pwcCtrl.get(), [&](const std::string &t, TestCache<CKytPWC> &map) {
            return CKytPWCDataCtrl::ImportFromOldTable(t, person, map, m_query);
        });
        ImportKind<CKytManual>(Manual, "Man447", m.m_manualCtrl.get(),
                               [&](const std::string &t, TestCache<CKytManual> &map) {
                                   return CKytManualDataCtrl::ImportFromOldTable(t, person, map, m_query);
                               });
        ImportKind<CKytCustom>(Custom, "Custom447", m.m_customCtrl.get(),
                               [&](const std::string &t, TestCache<CKytCustom> &map) {
                                   // Only custom tests get m_protocols, the protocols matched or
                                   // written in this run.
                                   return CKytCustomDataCtrl::ImportFromOldTable(t, person, map, m_protocols, m_query);
                               });
    }

    // ImportKind picks one of these overloads by the test type.
    bool Exists(CKytAstrand &test) { return m_manager.AstrandTestExists(test); }
    bool Exists(CKytWHO &test) { return m_manager.WHOTestExists(test); }
    bool Exists(CKytYMCA &test) { return m_manager.YMCATestExists(test); }
    bool Exists(CKytPWC &test) { return m_manager.PWCTestExists(test); }
    bool Exists(CKytManual &test) { return m_manager.ManualTestExists(test); }
    bool Exists(CKytCustom &test) { return m_manager.CustomTestExists(test); }

    // The error reported is the query's last error at the moment the table is switched off.
    void SwitchOff(Switch kind, const char *name)
    {
        m_on[kind] = false;
        Skipped(m_prefix + name, m_query.LastError());
    }

    template <typename T, typename Ctrl, typename Read>
    void ImportKind(Switch kind, const char *name, Ctrl *ctrl, Read &&read)
    {
        if (!m_on[kind])
            return;
        // The read fills a fresh cache of this person's old tests; each entry's second holds a
        // list of tests.
        TestCache<T> map;
        if (!read(m_prefix + name, map)) {
            SwitchOff(kind, name);
            return;
        }
        for (auto &entry : map) {
            for (T &test : entry.second) {
                // Existence is checked on the record as read, before OldTestImport::DateUndated is
                // applied to it.
                if (!Exists(test)) {
                    OldTestImport::DateUndated(test);
                    // The insert result is not checked, so a failed insert does not stop the
                    // remaining tests.
                    ctrl->InsertTest(test, true);
                }
            }
        }
    }

    CKytBDataManager &m_manager;
    // This is a reference to the caller's prefix string, not a copy.
    const std::string &m_prefix;
    TQuery &m_query;
    const ImportStatus &m_status;
    const ImportProgress &m_progress;
    const int m_progressValue;
    const uint64_t m_attachment;
    // Value-initialised to false here; the constructor then sets every element to true.
    std::array<bool, SwitchCount> m_on{};
    // Matched or written in this run: the only ones an imported custom test may
    // point at. Filled before the first person, then left alone.
    std::vector<CKytCustomProtocol> m_protocols;
    // The count of persons reached so far in this run; it is passed to the progress callback.
    int m_counter = 0;
};

bool CKytBDataManager::ImportOlderSoftware(const std::string &tablePrefix, std::list<CKytGroup> &groups,
                                           TQuery &query, const ImportStatus &status, const ImportProgress &progress,
                                           int progressValue)
{
    // ImportProtocols uses m_protocolCtrl without checking it again, so a run needs it here. A
    // second run cannot start while one is going on.
    if (m_importing || !GetDatabase() || !GetDatabase()->GetHandle() || !m_protocolCtrl)
        return false;
    // The flag is cleared on every way out of this function, including an exception leaving the
    // run.
    struct Busy
    {
        bool &flag;
        explicit Busy(bool &f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(m_importing);
    ImportRun run(*this, tablePrefix, query, status, progress, progressValue);
    return run.Run(groups);
}

// --- existence and matching ----------------------------------------------------

namespace {

// False when the controller is missing or the test has no person; otherwise the controller checks
// the test against the person's ID.
template <typename T, typename Ctrl>
bool TestExists(Ctrl *ctrl, const T &test)
{
    return ctrl && test.GetPerson() && ctrl->Exists(test, test.GetPerson()->ID);
}

} // namespace

bool CKytBDataManager::AstrandTestExists(CKytAstrand &test)
{
    return TestExists(m_astrandCtrl.get(), test);
}

bool CKytBDataManager::WHOTestExists(CKytWHO &test)
{
    return TestExists(m_whoCtrl.get(), test);
}

bool CKytBDataManager::YMCATestExists(CKytYMCA &test)
{
    return TestExists(m_ymcaCtrl.get(), test);
}

bool CKytBDataManager::PWCTestExists(CKytPWC &test)
{
    return TestExists(m_pwcCtrl.get(), test);
}

bool CKytBDataManager::ManualTestExists(CKytManual &test)
{
    return TestExists(m_manualCtrl.get(), test);
}

bool CKytBDataManager::CustomTestExists(CKytCustom &test)
{
    return TestExists(m_customCtrl.get(), test);
}

// False when no tag controller exists.
bool CKytBDataManager::TagExists(TestTag &tag)
{
    return m_tagCtrl && m_tagCtrl->Exists(tag);
}

// False when no signal controller exists.
bool CKytBDataManager::SignalExists(TestSignal &signal)
{
    return m_signalsCtrl && m_signalsCtrl->Exists(signal);
}

// False when no test-settings controller exists.
bool CKytBDataManager::TestSettingsExists(CKytTestSettings &settings)
{
    return m_testSettingsCtrl && m_testSettingsCtrl->Exists(settings);
}

// Matches against the loaded CustomProtocols list, not the database. Without a match the
// protocol's ID is left unchanged.
bool CKytBDataManager::FindMatchingCustomProtocol(CKytCustomProtocol &protocol)
{
    const CKytCustomProtocol *equal = FindEqual(CustomProtocols, protocol);
    if (!equal)
        return false;
    protocol.SetID(equal->ID);
    return true;
}
