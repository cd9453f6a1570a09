/*
 * Runs the test page against simulated ergometers on a serial port name, with the fixture's real
 * devices. Most tests use a clock ten times faster than the wall clock; the unplug test uses a
 * steady clock. Each test adds a simulator on COM3 pinned to 60 rpm and 120 bpm, then drives
 * START, STOP, Home or a hang-up. It checks the commands the simulator received, the rows saved
 * and the questions asked. Helpers read the saved sample blob back with SQLite, match power
 * commands and probe whether the port answers again.
 */
#include "TestScreenFixture.h"
#include "support/WithoutFileOverride.h"

#include "SimulatedErgometers.h"

#include "core/TextCtrl.h"
#include "database/CKytDatabase_SQLite.h"
#include "datamanager/CKytBDataManager.h"
#include "ergometer/Torvan447E.h"
#include "ergometer/TorvanFactory.h"
#include "results/ResultBlobs.h"
#include "testengine/BackgroundBikeSource.h"
#include "testengine/Test.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

using namespace std::chrono_literals;

namespace {

// Pedal rate 60, heart rate 120, the rest from the simulator's model.
ergosim::Readings Pinned120()
{
    // The other readings keep the simulator's values; only these two are fixed so the page's
    // labels and stored heart rates are predictable.
    ergosim::Readings readings;
    readings.rpm = 60;
    readings.pulse = 120;
    return readings;
}

// Time that runs ten times faster than the wall clock: a 30-s test in 3 s, with the real
// device polled as it is.
class FastClock final : public CKytTimer::Clock
{
public:
    TimePoint Now() override
    {
        // Time since construction, scaled: 3 s of wall time reads as 30 s, while the device is
        // still polled at its own pace.
        const auto real = std::chrono::steady_clock::now() - m_start;
        return m_start + real * kFactor;
    }
    void Sleep(Duration d) override { std::this_thread::sleep_for(d / kFactor); }

private:
    static constexpr int kFactor = 10;
    const TimePoint m_start = std::chrono::steady_clock::now();
};

// Reads the Data blob of the first row the query returns and decodes it into samples. It returns
// an empty vector if prepare fails or the table has no row. Finalize and close run on every path;
// SQLite accepts a null statement or handle there.
std::vector<TestParams::TestData> StoredSamples(const std::string &path, const char *table)
{
    std::vector<TestParams::TestData> samples;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    const std::string sql = std::string("SELECT Data FROM ") + table;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        const QByteArray blob(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        ResultBlobs::AppendSamples(blob, samples);
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return samples;
}

bool IsPower(const std::string &command, int watts)
{
    // Exact match including the carriage return: for 50, "power 50\r" matches but "power 500\r"
    // does not.
    return command == "power " + std::to_string(watts) + "\r";
}

bool HasPower(const std::vector<std::string> &commands, int watts)
{
    return std::any_of(commands.begin(), commands.end(), [watts](const std::string &c) { return IsPower(c, watts); });
}

// An ergometer answers on the port: the port is free.
bool PortAnswers(const std::string &port)
{
    // True only if the factory makes a Torvan447E that reports itself connected; the bike is
    // destroyed again on return.
    std::unique_ptr<Bike> bike = TorvanFactory::Instance().CreateBike(true, port);
    const auto *device = dynamic_cast<const Torvan447E *>(bike.get());
    return device && device->connected;
}

class TestScreenOnSimulator : public TestScreenFixture
{
protected:
    void SetUp() override
    {
        TestScreenFixture::SetUp();
        // Set before any Make, so the page talks to the simulator rather than the fake device.
        m_realDevices = true;
        m_clock = std::make_shared<FastClock>();
    }

    // A manual test in watts from START until it holds the samples, then STOP.
    std::unique_ptr<CKytTestCtrl> RunManualTest(size_t samples)
    {
        // Kind 5; the saves land in Torvan551ManualTests.
        auto ctrl = Make(5);
        ctrl->Show();
        // As a user does: START once the page shows the heart rate the probe reads.
        EXPECT_TRUE(ProcessUntil([&] { return ctrl->Form()->HeartRateLabel()->text() == "120"; }, 20s));
        ctrl->StartTest();
        EXPECT_TRUE(ctrl->IsRunning());
        // Returns early so the caller's checks still run and report on a test that never started.
        if (!ctrl->IsRunning())
            return ctrl;
        // Time runs ten times faster than the line: a few samples can pass before its first answer.
        EXPECT_TRUE(ProcessUntil(
            [&] { return ctrl->CurrentTest()->GetSamples().size() >= samples && ctrl->CurrentTest()->HasAnswered(); },
            20s));
        // STOP; this uses the answers queued in m_answers for the stop and analysis questions.
        ctrl->ToggleTest();
        return ctrl;
    }

    SimulatedErgometers m_sims;
};

} // namespace

TEST_F(TestScreenOnSimulator, AManualTestRunsStopsSavesAndFreesThePort)
{
    ergosim::Simulator &sim = m_sims.Add("COM3");
    sim.SetReadings(Pinned120());
    m_answers = {1, 2}; // stop: OK; analysis: Cancel
    // 31 samples at ten-fold time take about 3 s of wall time.
    auto ctrl = RunManualTest(31);
    EXPECT_TRUE(HasPower(sim.Commands(), 0)) << "the manual test's first workload";

    EXPECT_EQ(m_asked, (QStringList{T("_PromptStopTest"), T("_AnalyseTest")}));
    EXPECT_EQ(Rows("Torvan551ManualTests"), 1);
    const std::vector<TestParams::TestData> stored = StoredSamples(m_path, "Torvan551ManualTests");
    // At least the 30 asked for and at most a few more seconds ticked before STOP took effect.
    ASSERT_GE(stored.size(), 30u);
    EXPECT_LE(stored.size(), 33u);
    EXPECT_GT(stored.front().Second, stored.back().Second) << "newest first";
    EXPECT_EQ(stored.front().HeartRate, 120);
    EXPECT_EQ(Scalar("SELECT length(WorkloadInfo) > 0 FROM Torvan551ManualTests"), "1");
    // Cancel at the analysis: the device is gone (50 W first) and the port free again.
    EXPECT_EQ(ctrl->CurrentTest(), nullptr);
    EXPECT_FALSE(ctrl->Form()->isVisible());
    EXPECT_TRUE(sim.WaitForCommand([](const std::string &c) { return IsPower(c, 50); }, 2s));
    EXPECT_TRUE(PortAnswers("COM3"));
}

TEST_F(TestScreenOnSimulator, HomeMidTestSendsFiftyWattsAndSavesNothing)
{
    ergosim::Simulator &sim = m_sims.Add("COM3");
    sim.SetReadings(Pinned120());
    // Unlike the manual-mode default, this setting lets SetWorkload below reach the device as
    // "power 100".
    m_settings.ManualMode = 0;
    auto ctrl = Make(5);
    ctrl->Show();
    ASSERT_TRUE(ProcessUntil([&] { return ctrl->Form()->HeartRateLabel()->text() == "120"; }, 20s));
    ctrl->Form()->SetWorkload(100);
    ctrl->StartTest();
    ASSERT_TRUE(ctrl->IsRunning());
    ASSERT_TRUE(sim.WaitForCommand([](const std::string &c) { return IsPower(c, 100); }, 5s));
    ASSERT_TRUE(ProcessUntil([&] { return ctrl->CurrentTest()->GetSamples().size() >= 5; }, 10s));
    // Clears the log so the 50 W that follows can only come from Home.
    sim.ClearLog();
    ctrl->GoHome(); // OK
    EXPECT_TRUE(sim.WaitForCommand([](const std::string &c) { return IsPower(c, 50); }, 2s));
    EXPECT_EQ(Rows("Torvan551ManualTests"), 0);
    EXPECT_TRUE(PortAnswers("COM3"));
}

TEST_F(TestScreenOnSimulator, StartAfterStopRunsANewTestAndNeverSavesTheOldOneAgain)
{
    ergosim::Simulator &sim = m_sims.Add("COM3");
    sim.SetReadings(Pinned120());
    // Two OKs: the page stays after the analysis, so START can run again on the same controller.
    m_answers = {1, 1}; // stop: OK; analysis: OK (no main controller: the page stays)
    auto ctrl = RunManualTest(6);
    ASSERT_EQ(Rows("Torvan551ManualTests"), 1);
    ctrl->ToggleTest(); // START again
    ASSERT_TRUE(ctrl->IsRunning());
    // A fresh test starts with one sample, not with the old test's samples.
    EXPECT_EQ(ctrl->CurrentTest()->GetSamples().size(), 1u);
    ASSERT_TRUE(ProcessUntil(
        [&] { return ctrl->CurrentTest()->GetSamples().size() >= 4 && ctrl->CurrentTest()->HasAnswered(); }, 10s));
    EXPECT_EQ(Rows("Torvan551ManualTests"), 1);
    m_answers = {1, 2};
    ctrl->ToggleTest();
    EXPECT_EQ(Rows("Torvan551ManualTests"), 2);
    EXPECT_EQ(ctrl->SaveCount(), 2);
}

TEST_F(TestScreenOnSimulator, ASaveIntoAReadOnlyFileSaysItFailed)
{
    ergosim::Simulator &sim = m_sims.Add("COM3");
    sim.SetReadings(Pinned120());
    // Detaches the database first so the file can be reopened after chmod makes it read-only.
    // readOnly stays in scope to the end of the test.
    CKytBDataManager::Instance()->AttachDatabase(nullptr);
    ASSERT_EQ(chmod(m_path.c_str(), 0444), 0);
    WithoutFileOverride readOnly;
    auto db = std::make_unique<CKytDatabase_SQLite>("Kyt Database v.3.0");
    ASSERT_TRUE(db->Open(m_path));
    CKytBDataManager::Instance()->AttachDatabase(std::move(db));
    m_answers = {1, 2};
    auto ctrl = RunManualTest(4);
    // The failed save is reported once, and the analysis is still offered.
    EXPECT_EQ(m_notices, QStringList{T("_SaveFailed")});
    EXPECT_TRUE(m_asked.contains(T("_AnalyseTest")));
    EXPECT_EQ(Rows("Torvan551ManualTests"), 0);
}

// The issue as a supervisor meets it: an Astrand test, the ergometer unplugged a few
// seconds in. Real time: the silence is the ergometer's.
TEST_F(TestScreenOnSimulator, AnErgometerUnpluggedMidTestEndsItAtItsLastAnswer)
{
    ergosim::Simulator &sim = m_sims.Add("COM3");
    sim.SetReadings(Pinned120());
    // Real time here: the silence and the end are measured in wall seconds.
    m_clock = CKytTimer::SteadyClock();
    m_answers = {1}; // the analysis: OK (no main controller: the page stays)
    auto ctrl = Make(0);
    ctrl->Show();
    ASSERT_TRUE(ProcessUntil([&] { return ctrl->Form()->HeartRateLabel()->text() == "120"; }, 20s));
    ctrl->StartTest();
    ASSERT_TRUE(ctrl->IsRunning());
    ASSERT_TRUE(ProcessUntil([&] { return ctrl->CurrentTest()->GetSamples().size() >= 6; }, 20s));
    // The last second recorded before the simulator hangs up at once.
    const int32_t secondAtHangUp = ctrl->CurrentTest()->GetSamples().back().Second;
    sim.HangUp(0ms);
    const auto gone = std::chrono::steady_clock::now();
    int32_t secondsTicked = 0;
    // While the test runs, secondsTicked follows the clock's newest sample, which keeps rising
    // over held readings.
    ASSERT_TRUE(ProcessUntil([&] {
        if (ctrl->CurrentTest() && ctrl->IsRunning())
            secondsTicked = ctrl->CurrentTest()->GetSamples().back().Second;
        return !ctrl->IsRunning();
    }, 10s));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - gone).count();
    std::printf("the test ended %.1f s after the line went silent, at second %d of the clock's %d\n", took,
                int(ctrl->Outcome() ? ctrl->Outcome()->Samples().back().Second : -1), int(secondsTicked));
    // The end comes between 4 and 6 wall seconds after the line went silent.
    EXPECT_LE(took, 6.0);
    EXPECT_GE(took, 4.0);
    // The clock ran at least three seconds past the hang-up on held readings.
    EXPECT_GE(secondsTicked, secondAtHangUp + 3) << "the clock ran on over held readings";

    EXPECT_EQ(m_asked, QStringList{TextCtrl::Instance().GetText(QStringLiteral("TorvanControls"),
                                                               QStringLiteral("_NoAnswer"))
                                   + " " + T("_AnalyseTest")});
    ASSERT_EQ(Rows("Torvan551AstrandTests"), 1);
    const std::vector<TestParams::TestData> stored = StoredSamples(m_path, "Torvan551AstrandTests");
    ASSERT_GE(stored.size(), 6u);
    EXPECT_LE(stored.front().Second, secondAtHangUp + 1) << "newest first: no second after the last answer";
    // The stored seconds are gapless from 0: a newest second of 8 means 9 samples.
    EXPECT_EQ(stored.size(), size_t(stored.front().Second) + 1);
    // No accepted heart rate is stored for a test ended by silence.
    EXPECT_EQ(Scalar("SELECT AcceptedHr FROM Torvan551AstrandTests"), "0");
}
