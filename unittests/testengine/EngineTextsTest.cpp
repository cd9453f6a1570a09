#include "core/TextCtrl.h"

#include <QCoreApplication>
#include <QDir>

#include <utility>

#include <gtest/gtest.h>

namespace {

bool LoadEnglish(TextCtrl &texts)
{
    const QString previous = QDir::currentPath();
    if (!QDir::setCurrent(QCoreApplication::applicationDirPath()))
        return false;
    const bool loaded = texts.LoadFile(QStringLiteral("Languages/English.xml"));
    QDir::setCurrent(previous);
    return loaded;
}

} // namespace

// The prompt of a start in special mode, and what the test screen shows for the events
// and start failures of the tests, must be in the shipped English file.
TEST(EngineTexts, EveryTextOfTheTestsIsInTheEnglishFile)
{
    TextCtrl texts;
    ASSERT_TRUE(LoadEnglish(texts));

    EXPECT_FALSE(texts.GetText("CKytTrainerCtrl", "_SpecialMode").isEmpty());
    for (const char *key : {"_ErrorConnecting", "_ErrorForceNotSupported", "_WorkloadChanged", "_KpmMin",
                            "_WorkloadSelectOver", "_FinalHRLimits", "_UnlockPower", "_TestSuccesfull",
                            "_FailedHRHigh", "_FailedHRLow", "_TestFailed", "_HrNotSteady", "_FinishAfter2nd",
                            "_CooldownStart", "_CooldownFinish", "_PWCTargetReached", "_AstrandControlStart", "_AstrandControlNo",
                            "_AstrandControlDone", "_MinimumWorkload"})
        EXPECT_FALSE(texts.GetText("CKytTestCtrl", key).isEmpty()) << key;
    EXPECT_EQ(texts.GetText("CKytTestCtrl", "_FinalHRLimits").count(QStringLiteral("%d")), 2);
    EXPECT_EQ(texts.GetText("CKytTestCtrl", "_UnlockPower").count(QStringLiteral("%s")), 4);
}

// What the start and phase lines promise is what the protocols do: WHO stages of 240 s,
// YMCA stages of 180 s, PWC stages of 120 s, a cool-down of 60 s; a PWC test ends at its
// target heart rate, not after a cool-down it does not have.
TEST(EngineTexts, TheStartAndPhaseLinesTellWhatTheProtocolsDo)
{
    TextCtrl texts;
    ASSERT_TRUE(LoadEnglish(texts));
    const std::pair<const char *, const char *> promises[] = {
        {"_WHOStartInfo", "every four minutes"},
        {"_YMCAStartInfo", "every three minutes"},
        {"_PWCStartInfo", "every two minutes until the target heart rate"},
        {"_CooldownStart", "for one minute"},
        {"_PWCTargetReached", "target heart rate"},
        {"_HrNotSteady", "up to one more minute"},
    };
    for (const auto &[key, promise] : promises)
        EXPECT_TRUE(texts.GetText("CKytTestCtrl", key).contains(QLatin1String(promise)))
            << key << ": " << texts.GetText("CKytTestCtrl", key).toStdString();
    EXPECT_FALSE(texts.GetText("CKytTestCtrl", "_PWCTargetReached").contains(QStringLiteral("cool-down")));
}
