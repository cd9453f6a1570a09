#pragma once

#include "screens/ScreenControllers.h"

#include <memory>

// The screens of the application as they exist; a screen not built yet comes back null.
std::unique_ptr<ScreenFactory> DefaultScreenFactory();
