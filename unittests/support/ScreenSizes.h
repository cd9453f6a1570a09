#pragma once

#include <QSize>

#include <gtest/gtest.h>

#include <string>

// The two page sizes every screen is looked at in, as a test parameter named "1280x800".
inline auto ScreenSizes()
{
    return ::testing::Values(QSize(1280, 800), QSize(1024, 768));
}

inline std::string ScreenSizeName(const ::testing::TestParamInfo<QSize> &info)
{
    return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
}
