/*
 * Shows a non-blocking, always-on-top warning with one OK button; it deletes itself on close, and
 * the returned pointer is then invalid.
 */
#include "screens/StartupNotice.h"

#include <QApplication>
#include <QMessageBox>

QWidget *ShowStartupNotice(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("NotificationForm"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setModal(false);
    box->show();
    return box;
}
