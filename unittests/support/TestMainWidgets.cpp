#include "core/UiFonts.h"

#include <QApplication>

#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    // Test discovery runs without the test environment; never ask for a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The fonts as the program has them.
    UiFonts::InstallSubstitutes();
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
