#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

class AdvancedComSearchThread;
class CMainCtrl;
class QLabel;
class QToolButton;
class TFadeThread;
class TImageButton;
class TPicture;

// The main menu: the model of the ergometer found on the machine's ports, and the three
// main functions. Created once, it stays beneath every other page.
class TMainMenuForm : public QWidget
{
    Q_OBJECT

public:
    // arguments: the command line; "-debug" (exactly) opens the debug console.
    TMainMenuForm(QWidget *owner, CMainCtrl *mainCtrl, const QStringList &arguments = DefaultArguments());
    ~TMainMenuForm() override;

    void StartConnectionPolling();
    // Also pauses the search, so another screen may open the port.
    void StopConnectionPolling();
    // Stops the polling, the search thread (joined) and the fade, without fading: the
    // main controller's teardown.
    void Shutdown();

    void ConnectionTimerTimer();
    void AerobicTestBitBtnClick();
    void TrainingBitBtnClick();
    void SettingsBitBtnClick();
    void CloseImageClick();
    void CloseImageMouseDown();
    void CloseImageMouseUp();

    AdvancedComSearchThread *SearchThread() const { return m_searchThread.get(); }
    QLabel *HeadLabel() const { return m_head; }
    TImageButton *CloseImage() const { return m_closeImage; }
    TFadeThread *FadeThread() const { return m_fade.get(); }
    bool IsPolling() const { return m_connectionTimer.isActive(); }
    QTimer &ConnectionTimer() { return m_connectionTimer; }

    // True when an argument is "-debug" exactly.
    static bool HasDebugSwitch(const QStringList &arguments);
    static QStringList DefaultArguments();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void FormResize();

    CMainCtrl *m_mainCtrl;
    TPicture *m_background = nullptr;
    TPicture *m_logo = nullptr;
    TImageButton *m_closeImage = nullptr;
    QLabel *m_head = nullptr;
    QLabel *m_function = nullptr;
    QToolButton *m_aerobic = nullptr;
    QToolButton *m_training = nullptr;
    QToolButton *m_settings = nullptr;
    QLabel *m_aerobicInfo = nullptr;
    QLabel *m_quickInfo = nullptr;
    QLabel *m_settingsInfo = nullptr;
    QTimer m_connectionTimer;
    std::unique_ptr<TFadeThread> m_fade;
    std::unique_ptr<AdvancedComSearchThread> m_searchThread;
    bool m_shutDown = false;
};
