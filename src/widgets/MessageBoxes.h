#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Every message box of the program goes through here, so that tests can answer and
// record them instead of a person.
class MessageBoxes
{
public:
    enum class Icon { Information, Warning, Critical, Question };

    virtual ~MessageBoxes() = default;

    // Shows the text and returns the button pressed.
    virtual QMessageBox::StandardButton Show(QWidget *parent, Icon icon, const QString &title,
                                             const QString &text,
                                             QMessageBox::StandardButtons buttons) = 0;

    // The boxes in use: QMessageBox unless a test has put others in place.
    static MessageBoxes &Current();
    // Not owned; null restores the QMessageBox ones.
    static void SetCurrent(MessageBoxes *boxes);
};

// A plain notice with an OK button under the application's name.
void ShowMessage(const QString &text, QWidget *parent = nullptr);
