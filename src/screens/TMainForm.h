#pragma once

#include <QWidget>

#include <memory>

class CMainCtrl;
class ScreenFactory;

// The one window of the program: borderless, black, every page lies inside it. It makes
// the main controller and sizes itself from the Resolution setting.
class TMainForm : public QWidget
{
    Q_OBJECT

public:
    // Throws what the main controller throws (a language file without its root name).
    explicit TMainForm(std::unique_ptr<ScreenFactory> factory);
    // Ends the main controller without writing "Settings.ini" when the window system's
    // close has not done so (the message loop ended through the close picture).
    ~TMainForm() override;

    CMainCtrl *MainCtrl() const { return m_mainCtrl.get(); }

    // 1024 x 768 for Resolution 0, 1280 x 800 for 1 and any unknown value, the screen's
    // available area for 2 (maximised).
    static QSize SizeForResolution(int resolution, const QRect &availableArea);

signals:
    // The window system's close has ended the main controller.
    void Closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void FormClose();

    std::unique_ptr<CMainCtrl> m_mainCtrl;
    bool m_shown = false;
};
