// The data manager on a large shared file: 10,000 persons in 100 groups with
// 100,000 stored tests, plain and encrypted with the built-in key. The file is generated once per run (or kept and reused
// when TORVAN_BENCH_DB names it); TORVAN_BENCH_SAMPLES sets the samples per
// stored test (default 360, a six-minute test).
//
//   build/bin/datamanager_bench --benchmark_counters_tabular=true
#include "datamanager/CKytBDataManager.h"
#include "core/CKytSettings.h"
#include "core/TextCtrl.h"
#include "database/CKytDatabase_SQLite.h"
#include "database/DatabaseErrors.h"
#include "results/ResultBlobs.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

// 10,000 persons over 100 groups gives 100 persons a group, and 100,000 tests give each person
// ten.
constexpr int kGroups = 100;
constexpr int kPersons = 10000;
constexpr int kTests = 100000;

// The process's peak resident memory (VmHWM), in MiB.
double PeakMemoryMiB()
{
    // Linux lists VmHWM in kB. atof skips the six characters of "VmHWM:", then reads past the
    // spaces and stops at " kB", so "VmHWM:  204800 kB" gives 200.0. The value is 0 when the line
    // or the file is missing.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0.0;
}

int SamplesPerTest()
{
    // Unset, non-numeric, zero or negative values all give 360; atoi("abc") is 0, which falls
    // back.
    const char *text = std::getenv("TORVAN_BENCH_SAMPLES");
    const int n = text ? std::atoi(text) : 360;
    return n > 0 ? n : 360;
}

bool Exec(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    // sqlite3_exec sets err only on failure. sqlite3_free accepts the null left by a success, so
    // freeing it unconditionally is fine.
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK;
    if (!ok)
        std::fprintf(stderr, "%s: %s\n", sql, err ? err : "");
    sqlite3_free(err);
    return ok;
}

// Rows as another program would have written them, in one transaction.
bool FillFile(const std::string &path)
{
    {
        // The data manager makes every table the way the system does.
        CKytBDataManager manager;
        // The manager and its database live only in this block, so both are destroyed before the
        // raw sqlite3 connection below opens the same file.
        auto db = std::make_unique<CKytDatabase_SQLite>("Kyt Database v.3.0");
        if (!db->Open(path))
            return false;
        manager.AttachDatabase(std::move(db));
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        return false;
    // Every insert runs in this one transaction, and COMMIT runs only if all of them succeeded.
    // Each loop also stops at its first failed step or reset.
    bool ok = Exec(db, "BEGIN");
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Groups (ID, Name, Created) VALUES (?, ?, ?)", -1, &st, nullptr);
    for (int g = 1; ok && g <= kGroups; ++g) {
        const std::string name = "Group " + std::to_string(g);
        sqlite3_bind_int(st, 1, g);
        sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        // Each group gets its own Created value, 40000 + its ID.
        sqlite3_bind_double(st, 3, 40000.0 + g);
        ok = sqlite3_step(st) == SQLITE_DONE && sqlite3_reset(st) == SQLITE_OK;
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db,
                       "INSERT INTO Persons (ID, LastName, FirstName, GroupID, Sex, DateOfBirth, Height, Weight, "
                       "Created, AdditionalInfo) VALUES (?, ?, 'Eva', ?, ?, ?, 175, 72000, ?, '')",
                       -1, &st, nullptr);
    for (int p = 1; ok && p <= kPersons; ++p) {
        const std::string name = "Person " + std::to_string(p);
        sqlite3_bind_int(st, 1, p);
        sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        // (p - 1) / 100 + 1 puts persons 1 to 100 in group 1, person 101 in group 2 and person
        // 10,000 in group 100.
        sqlite3_bind_int(st, 3, (p - 1) / (kPersons / kGroups) + 1);
        // Odd IDs are "M" and even ones "F". SQLITE_STATIC suits string literals, which outlive
        // the statement.
        sqlite3_bind_text(st, 4, p % 2 ? "M" : "F", -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 5, 25000.0 + p);
        sqlite3_bind_double(st, 6, 41000.0 + p * 0.01);
        ok = sqlite3_step(st) == SQLITE_DONE && sqlite3_reset(st) == SQLITE_OK;
    }
    sqlite3_finalize(st);

    // Each person gets ten tests: two each of Astrand, YMCA, WHO and PWC, one
    // custom and one manual test, all with their samples.
    const char *inserts[6] = {
        "INSERT INTO Torvan551AstrandTests (ID, PersonID, Created, Name, Supervisor, AdditionalInfo, PersonWeight, "
        "MaxHeartRate, Workload, AcceptedHr, Misc, BorgOn, WorkloadInfo, Data) VALUES (?, ?, ?, '', 'S', '', 72, "
        "190, 900, 140, 1, 0, ?, ?)",
        "INSERT INTO Torvan551YMCATests (ID, PersonID, Created, Name, Supervisor, AdditionalInfo, PersonWeight, "
        "MaxHeartRate, Passed3, Workload2, Workload3, Rate1, Rate2, Rate3, Misc, BorgOn, Data) VALUES (?, ?, ?, '', "
        "'S', '', 72, 185, 1, 450, 600, 100, 120, 135, 1, 0, ?)",
        "INSERT INTO Torvan551WHOTests (ID, PersonID, Created, Name, Supervisor, AdditionalInfo, PersonWeight, "
        "MaxHeartRate, Power1, Power2, Power3, Rate1, Rate2, Rate3, Misc, BorgOn, Data) VALUES (?, ?, ?, '', 'S', '', "
        "72, 190, 50, 100, 150, 100, 120, 140, 1, 0, ?)",
        "INSERT INTO Torvan551PWCTests (ID, PersonID, Created, Name, Supervisor, AdditionalInfo, PersonWeight, "
        "MaxHeartRate, HRLimit, StartWatt, IncreaseWatt, TimePeriod, Misc, BorgOn, Data) VALUES (?, ?, ?, '', 'S', '', "
        "72, 190, 130, 50, 25, 120, 0, 0, ?)",
        "INSERT INTO Torvan551CustomTests (ID, PersonID, Created, Name, Supervisor, AdditionalInfo, PersonWeight, "
        "MaxHeartRate, ProtocolID, KCal, Misc, BorgOn, Data) VALUES (?, ?, ?, '', 'S', '', 72, 190, NULL, 80, 0, 0, ?)",
        "INSERT INTO Torvan551ManualTests (ID, PersonID, Created, Name, Supervisor, AdditionalInfo, PersonWeight, "
        "MaxHeartRate, Distance, KCal, Mode, Misc, BorgOn, WorkloadInfo, Data) VALUES (?, ?, ?, '', 'S', '', 72, 190, "
        "3000, 80, 0, 0, 0, ?, ?)",
    };
    // The array is zeroed, so finalizing an entry that was never prepared gets a null pointer,
    // which sqlite3_finalize ignores. The && stops preparing after the first failure.
    sqlite3_stmt *statements[6] = {};
    for (int k = 0; k < 6; ++k)
        ok = ok && sqlite3_prepare_v2(db, inserts[k], -1, &statements[k], nullptr) == SQLITE_OK;
    const int samples = SamplesPerTest();
    std::vector<TestParams::TestData> data;
    std::vector<int32_t> workloads;
    // One set of samples, counted down from samples to 1, is encoded once and the same blob is
    // bound to every test row. With 360 samples the second value runs from 100 to 159.
    for (int s = samples; s >= 1; --s) {
        data.push_back({s, 100 + s % 60, 150, 0, 60});
        workloads.push_back(900);
    }
    const QByteArray dataBlob = ResultBlobs::EncodeSamples(data);
    const QByteArray workloadBlob = ResultBlobs::EncodeInts(workloads);
    // Tests go in rounds of 10,000, one per person, and (t / kPersons) picks the round. Rounds 0
    // to 5 take the six tables in order, and rounds 6 to 9 repeat the first four. For example, t =
    // 65,432 is round 6, an Astrand test for person 5433.
    const int kindOfRound[10] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
    // IDs count up from 1 in each table separately, so the Astrand table ends with IDs 1 to
    // 20,000.
    int nextId[6] = {1, 1, 1, 1, 1, 1};
    for (int t = 0; ok && t < kTests; ++t) {
        const int kind = kindOfRound[(t / kPersons) % 10];
        sqlite3_stmt *s = statements[kind];
        int i = 1;
        sqlite3_bind_int(s, i++, nextId[kind]++);
        sqlite3_bind_int(s, i++, t % kPersons + 1);
        // Created grows by 0.001 per test, from 43000.0 at t = 0 to 43099.999 at the last test, so
        // later rows are newer.
        sqlite3_bind_double(s, i++, 43000.0 + t * 0.001);
        // Only the Astrand and manual inserts have WorkloadInfo before Data, so they take one more
        // blob. i follows the placeholder order of each SQL text. SQLITE_STATIC holds because both
        // byte arrays outlive every step and the finalize.
        if (kind == 0 || kind == 5)
            sqlite3_bind_blob(s, i++, workloadBlob.constData(), int(workloadBlob.size()), SQLITE_STATIC);
        sqlite3_bind_blob(s, i++, dataBlob.constData(), int(dataBlob.size()), SQLITE_STATIC);
        ok = sqlite3_step(s) == SQLITE_DONE && sqlite3_reset(s) == SQLITE_OK;
    }
    for (sqlite3_stmt *s : statements)
        sqlite3_finalize(s);
    ok = ok && Exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

// Errors of the data layer go nowhere while measuring; a count shows them.
class CountingReporter : public DatabaseErrorReporter
{
public:
    // The reporter installs itself globally while it lives. Each benchmark declares it before its
    // manager, so the manager is destroyed first and errors raised during its teardown are still
    // counted.
    CountingReporter() { DatabaseErrors::SetReporter(this); }
    ~CountingReporter() override { DatabaseErrors::SetReporter(nullptr); }
    void ShowError(const QString &) override { ++Count; }
    int Count = 0;
};

// Dir owns the temporary folder when no file is kept. Held in a static, it keeps the generated
// file until the process ends. Ready stays false unless the file exists or was filled.
struct BenchFile
{
    std::string Path;
    bool Ready = false;
    std::unique_ptr<QTemporaryDir> Dir;
};

const BenchFile &File()
{
    // The static local runs this lambda once per process, on the first benchmark that asks, and
    // that is before any timed loop. A kept path that does not exist yet is generated there and
    // stays after the run. An existing one is used as it is.
    static const BenchFile file = [] {
        BenchFile f;
        const char *kept = std::getenv("TORVAN_BENCH_DB");
        if (kept && *kept) {
            f.Path = kept;
            if (QFile::exists(QString::fromStdString(f.Path))) {
                f.Ready = true;
                return f;
            }
        } else {
            f.Dir = std::make_unique<QTemporaryDir>();
            f.Path = f.Dir->filePath(QStringLiteral("bench.s3db")).toStdString();
        }
        std::fprintf(stderr, "Generating %s (%d persons, %d tests of %d samples)...\n", f.Path.c_str(), kPersons,
                     kTests, SamplesPerTest());
        // The size is printed even when filling failed.
        f.Ready = FillFile(f.Path);
        std::fprintf(stderr, "done: %.0f MiB\n",
                     double(QFile(QString::fromStdString(f.Path)).size()) / (1024.0 * 1024.0));
        return f;
    }();
    return file;
}

std::unique_ptr<CKytDatabase_SQLite> OpenDatabase(const std::string &path, bool encrypted)
{
    auto db = std::make_unique<CKytDatabase_SQLite>("Kyt Database v.3.0");
    // The key must be set before Open for the encrypted copy to be readable. A failed open returns
    // null, and every caller checks for that or runs on without a database.
    if (encrypted)
        db->SetKey(CKytSettings::kBuiltInKey.data(), int32_t(CKytSettings::kBuiltInKey.size()));
    if (!db->Open(path))
        return nullptr;
    return db;
}

// The same file encrypted with the built-in key in the legacy layout, made once
// beside the plain one (and kept with it under TORVAN_BENCH_DB).
const BenchFile &EncryptedFile()
{
    // The copy is made after the plain file and beside it, under the plain path plus ".encrypted".
    // An existing copy is reused without checking that it is encrypted. Otherwise it is copied,
    // opened plain and rekeyed with the built-in key.
    static const BenchFile file = [] {
        BenchFile f;
        if (!File().Ready)
            return f;
        f.Path = File().Path + ".encrypted";
        if (QFile::exists(QString::fromStdString(f.Path))) {
            f.Ready = true;
            return f;
        }
        std::fprintf(stderr, "Encrypting a copy as %s...\n", f.Path.c_str());
        if (!QFile::copy(QString::fromStdString(File().Path), QString::fromStdString(f.Path)))
            return f;
        auto db = OpenDatabase(f.Path, false);
        f.Ready = db && db->Rekey(CKytSettings::kBuiltInKey.data(), int32_t(CKytSettings::kBuiltInKey.size()));
        std::fprintf(stderr, "done\n");
        return f;
    }();
    return file;
}

bool Encrypted(benchmark::State &state)
{
    // The first argument of every benchmark here is "encrypted".
    return state.range(0) != 0;
}

const BenchFile &FileOf(benchmark::State &state)
{
    return Encrypted(state) ? EncryptedFile() : File();
}

bool FileReady(benchmark::State &state)
{
    // Calling this first makes any file generation or encryption happen before the timed loop. The
    // label is set even when the benchmark is skipped.
    const bool ready = FileOf(state).Ready;
    if (!ready)
        state.SkipWithError("the benchmark file could not be made");
    state.SetLabel(Encrypted(state) ? "encrypted" : "plain");
    return ready;
}

void ReportErrorsAndMemory(benchmark::State &state, const CountingReporter &errors)
{
    state.counters["errors"] = errors.Count;
    // VmHWM is the process's peak, so it also covers file generation and all earlier benchmarks of
    // the run, and it never goes down from one benchmark to the next.
    state.counters["peak_MiB"] = PeakMemoryMiB();
}

bool Attach(CKytBDataManager &manager, benchmark::State &state)
{
    // Each call hands a new connection to the same manager, replacing the one it had.
    auto db = OpenDatabase(FileOf(state).Path, Encrypted(state));
    if (!db)
        return false;
    manager.AttachDatabase(std::move(db));
    return true;
}

// Drops the PersonID indexes through the manager's own connection, as a file
// that an older version of the program left.
bool DropPersonIndexes(CKytBDataManager &manager)
{
    // The drop goes through the connection the manager itself is using. IF EXISTS makes a repeated
    // drop succeed.
    sqlite3 *db = manager.GetDatabase() ? manager.GetDatabase()->GetHandle() : nullptr;
    if (!db)
        return false;
    for (const char *table : CKytBDataManager::OwnTestTables()) {
        const std::string sql = std::string("DROP INDEX IF EXISTS ") + table + "_PersonID";
        if (!Exec(db, sql.c_str()))
            return false;
    }
    return true;
}

// Attaching a file whose indexes are there: the usual start.
void AttachAndInit(benchmark::State &state)
{
    if (!FileReady(state))
        return;
    CountingReporter errors;
    CKytBDataManager manager;
    // Each timed iteration opens the file and attaches it. Afterwards the persons of all groups
    // are counted, which should come to 10,000 on a generated file.
    for (auto _ : state) {
        if (!Attach(manager, state))
            state.SkipWithError("cannot open the file");
    }
    size_t persons = 0;
    for (const CKytGroup &g : manager.Groups())
        persons += g.Persons().size();
    state.counters["persons"] = double(persons);
    ReportErrorsAndMemory(state, errors);
}

// The first attachment of a file without the indexes: it builds them.
void FirstAttachBuildingIndexes(benchmark::State &state)
{
    if (!FileReady(state))
        return;
    CountingReporter errors;
    CKytBDataManager manager;
    for (auto _ : state) {
        // Attaching, dropping the indexes and detaching are left out of the timing, so only the
        // attach that builds the indexes again is measured.
        state.PauseTiming();
        if (!Attach(manager, state) || !DropPersonIndexes(manager))
            state.SkipWithError("cannot drop the indexes");
        manager.AttachDatabase(nullptr);
        state.ResumeTiming();
        if (!Attach(manager, state))
            state.SkipWithError("cannot open the file");
    }
    sqlite3 *db = manager.GetDatabase()->GetHandle();
    sqlite3_stmt *st = nullptr;
    // A nonzero count shows that the last timed attach made the indexes; -1 means the query
    // failed.
    sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE '%_PersonID'", -1,
                       &st, nullptr);
    state.counters["indexes"] = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    ReportErrorsAndMemory(state, errors);
}

// The first request for one person's tests of a kind reads the kind's table.
// Arguments: encrypted, all kinds.
void ListOnePersonsTests(benchmark::State &state)
{
    if (!FileReady(state))
        return;
    CountingReporter errors;
    CKytBDataManager manager;
    Attach(manager, state);
    const bool allKinds = state.range(1) != 0;
    int32_t id = 1;
    size_t listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Clearing the caches outside the timing makes every timed request a first one that reads
        // the table. The ID cycles 1, 2, ..., 10,000, 1.
        manager.ReloadCaches();
        CKytPerson *person = manager.FindPersonById(id);
        id = id % kPersons + 1;
        state.ResumeTiming();
        // Only the last iteration's count is kept. On a generated file that is 2 Astrand tests, or
        // 10 in all, because FillFile writes no ramp rows.
        listed = manager.GetAstrandTests(person).size();
        if (allKinds) {
            listed += manager.GetYMCATests(person).size() + manager.GetWHOTests(person).size()
                + manager.GetPWCTests(person).size() + manager.GetCustomTests(person).size()
                + manager.GetManualTests(person).size() + manager.GetRampTests(person).size();
        }
    }
    state.counters["tests_listed"] = double(listed);
    ReportErrorsAndMemory(state, errors);
}

// The analysis screen's previous result of an Astrand test: the person's
// Astrand list read afresh, the second-newest test's samples and its evaluation.
// Arguments: encrypted, indexed (0: the indexes dropped after the attachment,
// as on a file that could not be written).
void PreviousResultText(benchmark::State &state)
{
    if (!FileReady(state))
        return;
    // The static loads the language file once per process, shared by all four argument sets.
    static const bool texts = TextCtrl::Instance().LoadFile(QStringLiteral(TORVAN_ENGLISH_XML));
    if (!texts) {
        state.SkipWithError("cannot read the language file");
        return;
    }
    CountingReporter errors;
    CKytBDataManager manager;
    Attach(manager, state);
    const bool indexed = state.range(1) != 0;
    // The indexes are dropped after the attachment, so this connection does not build them again.
    if (!indexed && !DropPersonIndexes(manager))
        state.SkipWithError("cannot drop the indexes");
    int32_t id = 1;
    QString text;
    for (auto _ : state) {
        state.PauseTiming();
        manager.ReloadCaches();
        CKytPerson *person = manager.FindPersonById(id);
        id = id % kPersons + 1;
        state.ResumeTiming();
        text = manager.GetPreviousResultText(person, 0);
    }
    if (text.isEmpty())
        state.SkipWithError("no previous result");
    ReportErrorsAndMemory(state, errors);
    // Later benchmarks use the same file, so it must not be left without its indexes.
    if (!indexed)
        manager.AttachDatabase(OpenDatabase(FileOf(state).Path, Encrypted(state))); // makes them again
}

// A finished one-hour test: 3,600 samples and as many workload values.
void SaveTest3600(benchmark::State &state)
{
    if (!FileReady(state))
        return;
    CountingReporter errors;
    CKytBDataManager manager;
    Attach(manager, state);
    // Person 5000 sits in the middle of the ID range.
    CKytPerson *person = manager.FindPersonById(kPersons / 2);
    manager.GetAstrandTests(person); // saved tests are appended to a read list, as after an analysis
    CKytAstrand test(person);
    std::vector<TestParams::TestData> samples;
    std::vector<int32_t> workloads;
    for (int s = 1; s <= 3600; ++s) {
        samples.push_back({s, 120 + s % 30, 150, 0, 60});
        workloads.push_back(900);
    }
    test.SetWorkloadInfo(workloads);
    test.SetMiscFlag(1);
    int saved = 0;
    for (auto _ : state) {
        // Each iteration saves a fresh copy of the same unsaved test, so every save adds one more
        // row.
        CKytAstrand record = test;
        record.SetData(samples);
        if (manager.AddAstrandTest(record, true))
            ++saved;
    }
    state.counters["saved"] = saved;
    ReportErrorsAndMemory(state, errors);
    // Leave the file as it was for the next run.
    std::vector<CKytAstrand> &list = manager.GetAstrandTests(person);
    // Only trailing tests of exactly 3,600 samples are deleted. The loop stops at the first other
    // test, or when a delete fails.
    while (!list.empty() && list.back().GetData().size() == 3600 && manager.DeleteAstrandTest(&list.back())) {
    }
}

} // namespace

// Five attachments each, plain and encrypted.
BENCHMARK(AttachAndInit)->ArgName("encrypted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(FirstAttachBuildingIndexes)
    ->ArgName("encrypted")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// The product gives four runs: Astrand only or all kinds, each on the plain and the encrypted
// file.
BENCHMARK(ListOnePersonsTests)
    ->ArgNames({"encrypted", "all_kinds"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
// Within each file the indexed run comes first, and the unindexed run restores the indexes when it
// ends.
BENCHMARK(PreviousResultText)
    ->ArgNames({"encrypted", "indexed"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
// Only the plain file is used; its 20 saved tests are deleted again at the end.
BENCHMARK(SaveTest3600)->ArgName("encrypted")->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(20);
