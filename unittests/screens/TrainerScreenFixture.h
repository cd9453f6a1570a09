#pragma once

#include "core/CKytSettings.h"
#include "core/TextCtrl.h"
#include "screens/CKytTrainerCtrl.h"
#include "support/AnswersGiven.h"
#include "support/FakeBike.h"
#include "support/SteppedClock.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

// Devices on a fake ergometer; what a probe finds can be changed between calls.
class TrainerBikeSource final : public BikeSource
{
public:
    enum class Finds { Ergometer, Nothing, SpecialMode };

    explicit TrainerBikeSource(std::shared_ptr<FakeErgometer> ergometer) : m_ergometer(std::move(ergometer)) {}
    std::unique_ptr<Bike> CreateBike(bool mustConnect, const std::string &) override
    {
        ++Probes;
        if (mustConnect)
            ++MustConnectProbes;
        switch (What) {
        case Finds::Nothing: return nullptr;
        case Finds::SpecialMode: return std::make_unique<FakeBike>(m_ergometer, false, true);
        default: return std::make_unique<FakeBike>(m_ergometer, true, false);
        }
    }
    bool IsConnected(const Bike &bike) const override { return static_cast<const FakeBike &>(bike).connected; }
    bool IsSpecialMode(const Bike &bike) const override { return static_cast<const FakeBike &>(bike).specialMode; }
    std::optional<std::chrono::steady_clock::time_point> LastAnswer(const Bike &) const override
    {
        return m_ergometer->LastAnswer;
    }

    Finds What = Finds::Ergometer;
    int Probes = 0;
    int MustConnectProbes = 0;

private:
    std::shared_ptr<FakeErgometer> m_ergometer;
};

// The training screen on a window of its own with the texts of the language file, fake
// dialogs (answers given in advance; questions and notices recorded) and devices on a fake
// ergometer. Ticks are driven by hand.
class TrainerScreenFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TextCtrl::Instance().LoadFile(QStringLiteral("Languages/English.xml")));
        m_savedSettings = CKytSettings::Instance();
        CKytSettings::Instance().SerialPort = QStringLiteral("COM3");
        CKytSettings::Instance().TrainingMode = 0;
        CKytSettings::Instance().Resolution = 1;
        m_window.resize(1280, 800);
        m_window.show();
    }
    void TearDown() override { CKytSettings::Instance() = m_savedSettings; }

    TrainerScreenSeams Seams()
    {
        TrainerScreenSeams seams;
        seams.Owner = &m_window;
        seams.Ask = [this](const QString &text) {
            m_asked << text;
            return NextAnswer(m_answers, 1); // OK when none is left
        };
        seams.Notify = [this](const QString &text) { m_notices << text; };
        seams.ChooseMode = [this] { return m_chosenMode; };
        seams.Bikes = m_source;
        seams.AnswerClock = m_answerClock;
        return seams;
    }

    std::unique_ptr<CKytTrainerCtrl> Make() { return std::make_unique<CKytTrainerCtrl>(nullptr, Seams()); }

    static QString T(const char *context, const char *key)
    {
        return TextCtrl::Instance().GetText(QLatin1String(context), QLatin1String(key));
    }

    // Half-second ticks, each stamped on the commands it sends.
    void Tick(CKytTrainerCtrl &ctrl, int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            ++m_ergometer->Call;
            ctrl.OnTrainerTimer();
        }
    }

    // The target as a user sets it: the stepper's value, then the controller reads it.
    static void SetTarget(CKytTrainerCtrl &ctrl, uint32_t value)
    {
        ASSERT_TRUE(ctrl.Form()->SetWorkload(value)) << value;
        ctrl.UpdateTargetWorkload();
    }

    CKytSettings m_savedSettings;
    QWidget m_window;
    std::shared_ptr<FakeErgometer> m_ergometer = std::make_shared<FakeErgometer>();
    std::shared_ptr<TrainerBikeSource> m_source = std::make_shared<TrainerBikeSource>(m_ergometer);
    // The clock of the fake ergometer's answers (m_ergometer->LastAnswer).
    std::shared_ptr<SteppedClock> m_answerClock = std::make_shared<SteppedClock>();
    std::deque<int> m_answers; // OK when none left
    QStringList m_asked;
    QStringList m_notices;
    int m_chosenMode = -1;
};
