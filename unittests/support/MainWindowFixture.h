#pragma once

#include "widgets/TFadeThread.h"

#include <QWidget>

#include <gtest/gtest.h>

// A stand-in main window for the faded dialogs: their backdrops cover it, as they cover
// the program's own.
template <typename Base = ::testing::Test>
class MainWindowFixture : public Base
{
protected:
    void SetUp() override
    {
        main.resize(1024, 768);
        TFadeThread::SetMainWindow(&main);
    }
    void TearDown() override { TFadeThread::SetMainWindow(nullptr); }

    QWidget main;
};
