#pragma once

// Header only: the support library links no widgets, the widget tests that include
// this do.
#include "widgets/MessageBoxes.h"

#include <functional>
#include <vector>

// Answers every message box at once and keeps what was shown; in force while it lives.
class RecordingMessageBoxes final : public MessageBoxes
{
public:
    struct Shown
    {
        Icon icon;
        QString title;
        QString text;
    };

    RecordingMessageBoxes() { MessageBoxes::SetCurrent(this); }
    ~RecordingMessageBoxes() override { MessageBoxes::SetCurrent(nullptr); }

    QMessageBox::StandardButton Show(QWidget *, Icon icon, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons) override
    {
        shown.push_back({icon, title, text});
        if (onShow)
            onShow(); // what runs while a real box would be open
        return answer;
    }

    std::vector<Shown> shown;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    std::function<void()> onShow;
};
