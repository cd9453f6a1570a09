#pragma once

#include <cstdint>

class QWidget;

// Touch registration. Windows and panels that handle touch are registered here; with Qt
// that means accepting touch events. Where the platform offers no touch input (no GUI
// application) registration does nothing.
//
// The one touch policy: a registered window never accepts or forwards a touch itself, so
// Qt turns each touch into one mouse press and release on the control under it, and an
// image button acts once per tap (never a second time through the mouse emulation).
class CKytTouchCtrl
{
public:
    static CKytTouchCtrl &Instance();

    CKytTouchCtrl();
    // For a platform known to lack touch input.
    explicit CKytTouchCtrl(bool touchSupported);

    // Probes the platform again; true when touch events can be delivered.
    bool LoadTouchFunctions();
    bool IsAvailable() const { return m_available; }

    // flags: kept for the callers' sake, always 0.
    void RegisterWindow(QWidget *window, uint32_t flags = 0) const;

    // Forgets the platform's touch support; registration stays as it was decided at
    // construction.
    void UnloadLibrary() { m_loaded = false; }
    bool IsLoaded() const { return m_loaded; }

private:
    bool m_loaded = false;
    bool m_available = false;
};
