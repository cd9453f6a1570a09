/*
 * Puts the translated text for a widget, looked up by context and the widget's object name, into a
 * label's or button's text, a group box's title, or else the window title.
 */
#include "core/TextCtrl.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

void TextCtrl::TranslateControl(const QString &context, QWidget *control) const
{
    // After a failed load the widget keeps the text it already has.
    if (m_loadFailed || control == nullptr)
        return;
    const QString text = GetText(context, control->objectName());
    if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(control))
        group->setTitle(text);
    else
        control->setWindowTitle(text);
}
