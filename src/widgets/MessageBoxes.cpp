/*
 * Sends every message box through one replaceable implementation. Current returns the instance
 * installed with SetCurrent, or a QMessageBox-backed one otherwise, and ShowMessage builds on it
 * with an information box titled with the application name.
 */
#include "widgets/MessageBoxes.h"

#include <QCoreApplication>

namespace {

class QtMessageBoxes final : public MessageBoxes
{
public:
    QMessageBox::StandardButton Show(QWidget *parent, Icon icon, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons) override
    {
        QMessageBox::Icon qtIcon = QMessageBox::Information;
        switch (icon) {
        case Icon::Information: qtIcon = QMessageBox::Information; break;
        case Icon::Warning: qtIcon = QMessageBox::Warning; break;
        case Icon::Critical: qtIcon = QMessageBox::Critical; break;
        case Icon::Question: qtIcon = QMessageBox::Question; break;
        }
        QMessageBox box(qtIcon, title, text, buttons, parent);
        // exec blocks in a local event loop until the box closes, then returns the pressed
        // standard button's value.
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }
};

MessageBoxes *&CurrentSlot()
{
    // A pointer in a function-local static starts null before any call, so Current works even
    // before anything is installed.
    static MessageBoxes *current = nullptr;
    return current;
}

} // namespace

MessageBoxes &MessageBoxes::Current()
{
    static QtMessageBoxes qtBoxes;
    MessageBoxes *current = CurrentSlot();
    return current != nullptr ? *current : qtBoxes;
}

void MessageBoxes::SetCurrent(MessageBoxes *boxes)
{
    CurrentSlot() = boxes;
}

void ShowMessage(const QString &text, QWidget *parent)
{
    QString title = QCoreApplication::applicationName();
    MessageBoxes::Current().Show(parent, MessageBoxes::Icon::Information, title, text, QMessageBox::Ok);
}
