#pragma once

#include <memory>

class QWidget;
class AudioBeeper;

// Puts the application's collaborators where the layers below look for them: the main
// window behind every dimmed dialog, and the test engine's prompt (the translated text
// in a prompt dialog), control-mode tool (the service-console dialog) and beeper (the
// sound card). The device source stays the device factory.
class ApplicationSeams
{
public:
    explicit ApplicationSeams(QWidget *mainWindow);
    ~ApplicationSeams();

    ApplicationSeams(const ApplicationSeams &) = delete;
    ApplicationSeams &operator=(const ApplicationSeams &) = delete;
};
