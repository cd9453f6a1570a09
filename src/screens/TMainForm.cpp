#include "screens/TMainForm.h"

#include "core/CKytSettings.h"
#include "core/WidgetPlacement.h"
#include "screens/CMainCtrl.h"
#include "widgets/TFadeThread.h"
#include "widgets/TFadedDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QDialog>
#include <QThread>
#include <QTimer>

TMainForm::TMainForm(std::unique_ptr<ScreenFactory> factory)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Torvan QX9"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    resize(1280, 800);

    m_mainCtrl = std::make_unique<CMainCtrl>(this, std::move(factory));

    const int resolution = CKytSettings::Instance().Resolution;
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    resize(SizeForResolution(resolution, available));
    if (resolution == 2) {
        // Without a window manager (a kiosk, Xvfb) nobody acts on the maximised state.
        setGeometry(available);
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        CentreOnScreen(this);
    }
}

TMainForm::~TMainForm()
{
    if (m_mainCtrl)
        m_mainCtrl->EndWithoutSaving();
    m_mainCtrl.reset();
}

QSize TMainForm::SizeForResolution(int resolution, const QRect &availableArea)
{
    switch (resolution) {
    case 0: return QSize(1024, 768);
    case 2: return availableArea.size();
    default: return QSize(1280, 800);
    }
}

void TMainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TMainForm::FormShow()
{
    if (m_mainCtrl)
        m_mainCtrl->ShowScreen(0);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // A close request (a signal, the window system) while an operation waits in a nested
    // event loop (a modal dialog, a polled prompt, START's connection, a page's fade-out):
    // end the dialogs as their Escape would (also those that take no Escape, such as the
    // safety questionnaire) and close once that operation has returned.
    if (m_mainCtrl
        && (m_mainCtrl->IsBusy() || QThread::currentThread()->loopLevel() > 1 || TFadeThread::AnyWaiting())) {
        event->ignore();
        // A dialog's fade-out processes events, in which other windows may go.
        QList<QPointer<QDialog>> dialogs;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(window))
                dialogs.append(dialog);
        }
        for (QDialog *dialog : dialogs) {
            if (!dialog || !dialog->isVisible())
                continue;
            if (auto *faded = qobject_cast<TFadedDialog *>(dialog))
                faded->EndForProgramClose();
            else
                dialog->reject();
        }
        QTimer::singleShot(50, this, [this] { close(); });
        return;
    }
    FormClose();
    QWidget::closeEvent(event);
    emit Closed();
}

void TMainForm::FormClose()
{
    // Deleting the controller writes "Settings.ini".
    m_mainCtrl.reset();
}
