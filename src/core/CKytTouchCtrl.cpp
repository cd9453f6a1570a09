/*
 * Decides per instance whether touch can be delivered by checking for a GUI application, then
 * marks registered widgets to accept touch events.
 */
#include "core/CKytTouchCtrl.h"

#include <QGuiApplication>
#include <QWidget>

CKytTouchCtrl &CKytTouchCtrl::Instance()
{
    static CKytTouchCtrl touch;
    return touch;
}

CKytTouchCtrl::CKytTouchCtrl()
{
    m_available = LoadTouchFunctions();
}

CKytTouchCtrl::CKytTouchCtrl(bool touchSupported)
{
    // Passing false keeps the object unavailable even inside a GUI application.
    m_available = touchSupported && LoadTouchFunctions();
}

bool CKytTouchCtrl::LoadTouchFunctions()
{
    // Touch events come through the GUI platform layer; a console-only process has none.
    m_loaded = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    return m_loaded;
}

void CKytTouchCtrl::RegisterWindow(QWidget *window, uint32_t flags) const
{
    Q_UNUSED(flags);
    if (!m_available || window == nullptr)
        return;
    window->setAttribute(Qt::WA_AcceptTouchEvents, true);
}
