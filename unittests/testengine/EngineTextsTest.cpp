#include "core/TextCtrl.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

// The prompt of a start in special mode, and what the test screen shows for the events
// and start failures of the tests, must be in the shipped English file.
TEST(EngineTexts, EveryTextOfTheTestsIsInTheEnglishFile)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QCoreApplication::applicationDirPath()));
    TextCtrl texts;
    const bool loaded = texts.LoadFile(QStringLiteral("Languages/English.xml"));
    QDir::setCurrent(previous);
    ASSERT_TRUE(loaded);

    EXPECT_FALSE(texts.GetText("CKytTrainerCtrl", "_SpecialMode").isEmpty());
    for (const char *key : {"_ErrorConnecting", "_ErrorForceNotSupported", "_WorkloadChanged", "_KpmMin",
                            "_WorkloadSelectOver", "_FinalHRLimits", "_UnlockPower", "_TestSuccesfull",
                            "_FailedHRHigh", "_FailedHRLow", "_TestFailed", "_HrNotSteady", "_FinishAfter2nd",
                            "_CooldownStart", "_CooldownFinish", "_AstrandControlStart", "_AstrandControlNo",
                            "_AstrandControlDone", "_MinimumWorkload"})
        EXPECT_FALSE(texts.GetText("CKytTestCtrl", key).isEmpty()) << key;
    EXPECT_EQ(texts.GetText("CKytTestCtrl", "_FinalHRLimits").count(QStringLiteral("%d")), 2);
    EXPECT_EQ(texts.GetText("CKytTestCtrl", "_UnlockPower").count(QStringLiteral("%s")), 4);
}
