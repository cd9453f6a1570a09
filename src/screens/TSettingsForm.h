#pragma once

#include <QDialog>

class CKytBSettingsCtrl;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The settings dialog: language, units, screen resolution, serial port with a search,
// database file. Modal, no owner, no fade. Result 1 (SAVE) or 2 (CANCEL, Escape or
// a close by the window system); every way out ends a running port search.
class TSettingsForm : public QDialog
{
    Q_OBJECT

public:
    enum Result { ResultOk = 1, ResultCancel = 2 };

    TSettingsForm(QWidget *owner, CKytBSettingsCtrl *ctrl);
    ~TSettingsForm() override;

    void SaveButtonClick();
    void CancelButtonClick();
    void DBSpeedButtonClick();
    void SerialSearchButtonClick();
    void SerialConnectionTimerTimer();

    void reject() override;

    QLabel *HeadLabel = nullptr;
    QLabel *UnitsLabel = nullptr;
    QPushButton *SISpeedButton = nullptr;
    QPushButton *USSpeedButton = nullptr;
    QLabel *ResolutionLabel = nullptr;
    QPushButton *LoResSpeedButton = nullptr;
    QPushButton *HiResSpeedButton = nullptr;
    QPushButton *MaxResolutionSpeedButton = nullptr;
    QLabel *LanguageLabel = nullptr;
    QComboBox *LanguageComboBox = nullptr;
    QLabel *SerialLabel = nullptr;
    QComboBox *SerialComboBox = nullptr;
    QPushButton *SerialSearchButton = nullptr;
    QLabel *DatabaseLocationLabel = nullptr;
    QComboBox *DBComboBox = nullptr;
    QPushButton *DBSpeedButton = nullptr;
    QLineEdit *DBEdit = nullptr;
    QPushButton *SaveButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QLabel *VerLabel = nullptr;
    QLabel *FileVersionLabel = nullptr;
    QTimer *SerialConnectionTimer = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildControls();
    void PlaceControls();

    CKytBSettingsCtrl *m_ctrl;
    QFrame *m_topPanel = nullptr;
    QFrame *m_backPanel = nullptr;
    QFrame *m_wrapperPanel = nullptr;
    QFrame *m_bottomPanel = nullptr;
    QFrame *m_buttonPanel = nullptr;
    QButtonGroup *m_unitsGroup = nullptr;
    QButtonGroup *m_resolutionGroup = nullptr;
};
