#pragma once

#include "widgets/TFadedDialog.h"

#include <QStringList>

class TextCtrl;

// The safety questionnaire before a PWC test. Run modally; for the user only ContinueButton
// closes it (result 1): Escape and the window system's close do nothing. The program's end
// (a signal, the main window's close) closes it too. No answers are kept.
class TPWCApplicabilityForm : public TFadedDialog
{
    Q_OBJECT

public:
    // Texts from the application's texts (context "PWCApplicabilityForm").
    explicit TPWCApplicabilityForm(QWidget *owner = nullptr);
    TPWCApplicabilityForm(QWidget *owner, const TextCtrl &texts);
    ~TPWCApplicabilityForm() override;

    // The translated controls' names, which are their text keys.
    static QStringList TranslatedNames();
    void TranslateForm(const TextCtrl &texts);
    void ContinueButtonClick();
};
