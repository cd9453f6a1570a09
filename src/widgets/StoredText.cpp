/*
 * Puts a text into a label as plain text; a null label is ignored.
 */
#include "widgets/StoredText.h"

#include <QLabel>

void SetStoredText(QLabel *label, const QString &text)
{
    if (label == nullptr)
        return;
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}
