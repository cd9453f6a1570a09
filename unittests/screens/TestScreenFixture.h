#pragma once

#include "core/CKytCustomProtocol.h"
#include "core/CKytPerson.h"
#include "core/CKytTestSettings.h"
#include "core/TestParams.h"
#include "screens/CKytTestCtrl.h"
#include "support/FakeBike.h"
#include "support/SteppedClock.h"
#include "support/TempDir.h"

#include "SimulatedErgometers.h"
#include "testengine/Test.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Devices on a fake ergometer; every device answers unless the ergometer is unplugged.
class FakeBikeSource final : public BikeSource
{
public:
    explicit FakeBikeSource(std::shared_ptr<FakeErgometer> ergometer, bool special = false)
        : m_ergometer(std::move(ergometer)), m_special(special)
    {
    }
    std::unique_ptr<Bike> CreateBike(bool mustConnect, const std::string &) override
    {
        if (m_ergometer->Unplugged && mustConnect)
            return nullptr;
        return std::make_unique<FakeBike>(m_ergometer, !m_ergometer->Unplugged, m_special);
    }
    bool IsConnected(const Bike &bike) const override { return static_cast<const FakeBike &>(bike).connected; }
    bool IsSpecialMode(const Bike &bike) const override { return static_cast<const FakeBike &>(bike).specialMode; }
    std::optional<std::chrono::steady_clock::time_point> LastAnswer(const Bike &) const override
    {
        return m_ergometer->LastAnswer;
    }

private:
    std::shared_ptr<FakeErgometer> m_ergometer;
    bool m_special;
};

// A test of a real kind whose half-second ticks return a script: each status once, then the
// last one again. Everything else is the kind's own.
template <class Kind>
class ScriptedTest final : public Kind
{
public:
    template <class... Args>
    explicit ScriptedTest(std::vector<TestStatus> script, bool *completed, Args &&...args)
        : Kind(std::forward<Args>(args)...), m_script(script.begin(), script.end()), m_completed(completed)
    {
    }
    TestStatus TickHalfSecond() override
    {
        if (m_script.size() > 1) {
            TestStatus s = m_script.front();
            m_script.pop_front();
            return s;
        }
        return m_script.empty() ? TestStatus{} : m_script.front();
    }
    bool IsCompleted() const override { return m_completed && *m_completed; }

private:
    std::deque<TestStatus> m_script;
    bool *m_completed;
};

// The test screen on a window of its own with a real database file attached, the texts of
// the language file, fake dialogs (answers given in advance, questions and notices
// recorded) and devices on a fake ergometer.
class TestScreenFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The screen of a kind; with a script, its test object ticks through it.
    std::unique_ptr<CKytTestCtrl> Make(int32_t kind, const std::vector<TestStatus> &script = {});
    TestScreenSeams Seams(const std::vector<TestStatus> &script);
    // On a fresh database, the screen of a kind whose test ticks through the script; its
    // questions go to `ask`, which may tick the screen while one is open.
    std::unique_ptr<CKytTestCtrl> MakeAsking(int32_t kind, const std::vector<TestStatus> &script,
                                             std::function<int(CKytTestCtrl &, const QString &)> ask);
    QString T(const char *key) const;
    // Rows of a result table.
    int Rows(const char *table) const;
    std::string Scalar(const std::string &sql) const;
    // The ticks of whole seconds as a screen of that kind sees them.
    static TestStatus Status(int32_t second, int32_t code = 0, int32_t value = 0, int32_t heartRate = 100);

    TempDir m_dir;
    std::string m_path;
    QWidget m_window;
    CKytPerson m_person{nullptr};
    CKytTestSettings m_settings;
    CKytCustomProtocol m_protocol;
    std::shared_ptr<FakeErgometer> m_ergometer = std::make_shared<FakeErgometer>();
    std::deque<int> m_answers; // prompts' answers in order; OK when none left
    QStringList m_asked;
    QStringList m_notices;
    bool m_completed = false;
    bool m_useScript = false;
    bool m_realDevices = false; // the application's devices (the background prober) on the port
    std::shared_ptr<CKytTimer::Clock> m_clock = CKytTimer::SteadyClock();
    // The clock of the fake ergometer's answers (m_ergometer->LastAnswer).
    std::shared_ptr<SteppedClock> m_answerClock = std::make_shared<SteppedClock>();
    std::vector<TestStatus> m_script;
};
