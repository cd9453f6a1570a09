/*
 * Writes each box as one "[message] title: text" line to standard error and answers at once with
 * the first of No, Cancel or Ok that the box offers, or NoButton when it offers none of them.
 */
#include "app/HeadlessMessageBoxes.h"

#include <cstdio>

QMessageBox::StandardButton HeadlessMessageBoxes::Show(QWidget *, Icon, const QString &title, const QString &text,
                                                       QMessageBox::StandardButtons buttons)
{
    const QByteArray line = (QStringLiteral("[message] ") + title + QStringLiteral(": ") + text + QLatin1Char('\n'))
                                .toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    for (QMessageBox::StandardButton button : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok}) {
        if (buttons.testFlag(button))
            return button;
    }
    return QMessageBox::NoButton;
}
