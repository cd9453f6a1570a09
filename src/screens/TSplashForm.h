#pragma once

#include <QTimer>
#include <QWidget>

#include <memory>

class CMainCtrl;
class ComSearchThread;
class QLabel;
class TPicture;

// The start page: looks for an ergometer on every port while the main controller opens
// the database, shows both outcomes and hands over to the main menu by itself.
class TSplashForm : public QWidget
{
    Q_OBJECT

public:
    TSplashForm(QWidget *owner, CMainCtrl *mainCtrl);
    ~TSplashForm() override;

    // The database result; acts on its first call only. The hand-over to the menu
    // follows 500 ms later.
    void ShowDatabaseResult(bool ok);
    // Does nothing until the database result is shown; then ends the search and shows
    // the main menu.
    void FormClick();
    // Stops every timer and the search thread (the main controller's teardown).
    void Shutdown();

    void ConnectionTimerTimer();
    void LoadTimerTimer();
    void LabelTimerTimer();

    bool IsReady() const { return m_ready; }
    bool DatabaseResult() const { return m_databaseResult; }
    ComSearchThread *SearchThread() const { return m_searchThread.get(); }
    QTimer &LoadTimer() { return m_loadTimer; }
    QTimer &ConnectionTimer() { return m_connectionTimer; }
    QTimer &LabelTimer() { return m_labelTimer; }

    // The interface revision of an identity text ("QX9\nV11R10" gives 10); 0 when the
    // text has another shape.
    static int IdentityRevision(const QString &identity);

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormShow();
    void FinishDatabaseResult();

    CMainCtrl *m_mainCtrl;
    TPicture *m_background = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_database = nullptr;
    QLabel *m_connection = nullptr;
    QLabel *m_key = nullptr;
    QTimer m_labelTimer;
    QTimer m_loadTimer;
    QTimer m_connectionTimer;
    QTimer m_resultTimer;
    std::unique_ptr<ComSearchThread> m_searchThread;
    bool m_ready = false;
    bool m_databaseResult = false;
    bool m_resultShown = false;
    bool m_shown = false;
    bool m_shutDown = false;
};
