#pragma once

#include "reports/ReportSystem.h"
#include "widgets/TFadedDialog.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;

// "Output Options": printer, preview or PDF file, with large targets for a finger, in the
// look of the program's other dialogs. Without a printer installed the printer cannot be
// chosen. Ends with 1 (OK) or 2 (Cancel, Escape).
class ReportOutputForm : public TFadedDialog
{
    Q_OBJECT

public:
    enum Result { ResultOk = 1, ResultCancel = 2 };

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
