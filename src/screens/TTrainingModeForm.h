#pragma once

#include "widgets/TFadedDialog.h"

#include <QStringList>

class TextCtrl;

// The choice of one of the five training modes. Run modally: a mode button closes it with
// 1 and Mode() is the button's tag (0 power in W, 1 kpm/min, 2 force, 3 VO2, 4 heart rate);
// Escape and the window system's close give 2 and leave Mode() at -1.
class TTrainingModeForm : public TFadedDialog
{
    Q_OBJECT

public:
    // Captions from the application's texts (context "TrainingModeForm").
    explicit TTrainingModeForm(QWidget *owner = nullptr);
    TTrainingModeForm(QWidget *owner, const TextCtrl &texts);
    ~TTrainingModeForm() override;

    int Mode() const { return m_mode; }

    // The five buttons' names, which are their text keys; the index is the tag.
    static QStringList ButtonNames();
    void TranslateForm(const TextCtrl &texts);
    void SpeedButtonClicked(int tag);

private:
    int m_mode = -1;
};
