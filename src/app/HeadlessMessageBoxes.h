#pragma once

#include "widgets/MessageBoxes.h"

// Message boxes where nobody can see them (the offscreen platform of test runs): the
// text goes to standard error and the box is answered with its cautious button (No
// where there is one, else OK), so no run waits for ever on an invisible box.
class HeadlessMessageBoxes final : public MessageBoxes
{
public:
    QMessageBox::StandardButton Show(QWidget *parent, Icon icon, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons) override;
};
