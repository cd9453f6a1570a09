#pragma once

#include "screens/ReportSystem.h"

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QPushButton;

// "Output Options": printer, preview or PDF file, with large targets for a finger.
// Without a printer installed the printer cannot be chosen.
class ReportOutputForm : public QDialog
{
    Q_OBJECT

public:
    ReportOutputForm(const ReportOutputOptions &preset, bool printerAvailable, QWidget *parent = nullptr);

    ReportOutputOptions Options() const;

private:
    void Browse();
    void UpdateControls();

    QButtonGroup *m_destinations = nullptr;
    QLineEdit *m_fileEdit = nullptr;
    QPushButton *m_browseButton = nullptr;
    QPushButton *m_okButton = nullptr;
};
