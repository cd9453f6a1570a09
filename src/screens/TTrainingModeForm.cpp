/*
 * Builds the modal training-mode chooser: five caption buttons are laid out on the dialog's front
 * panel from a constant table, and each is tagged with its table index. The constructor gives each
 * button a Latin-1 fallback caption. TranslateForm then replaces the captions with texts looked up
 * by each button's object name; if the text context is missing, the fallbacks stay. A click passes
 * the button's tag to SpeedButtonClicked, which stores it as the mode and closes the dialog with
 * 1.
 */
#include "screens/TTrainingModeForm.h"

#include "core/TextCtrl.h"
#include "core/UiFonts.h"
#include "widgets/TCaptionButton.h"

#include <QFrame>
#include <QPushButton>

namespace {

// The text context the captions are looked up under; the button names are the keys inside it.
const QString Context = QStringLiteral("TrainingModeForm");

struct ModeButton
{
    const char *name;
    const char *caption; // shown when no translation is loaded
    int left;
    int top;
};

// Three in the upper row, two centred in the lower; the index is the tag.
constexpr ModeButton ModeButtons[] = {
    {"PowerWattSpeedButton", "Power [Watt]", 12, 20},
    {"PowerKpmSpeedButton", "Power [Kpm/min]", 216, 20},
    {"ForceSpeedButton", "Force [N]", 420, 20},
    {"VO2SpeedButton", "VO2 [l/min]", 114, 153},
    {"HeartRateSpeedButton", "Heart Rate", 318, 153},
};

} // namespace

TTrainingModeForm::TTrainingModeForm(QWidget *owner)
    : TTrainingModeForm(owner, TextCtrl::Instance())
{
}

TTrainingModeForm::TTrainingModeForm(QWidget *owner, const TextCtrl &texts)
    : TFadedDialog(owner, QStringLiteral("TrainingModeForm"), QSize(641, 315))
{
    QFrame *face = FrontPanel();
    int tag = 0;
    for (const ModeButton &b : ModeButtons) {
        auto *button = new TCaptionButton(QString::fromLatin1(b.caption), face);
        button->setObjectName(QLatin1String(b.name));
        // All buttons are 193 by 113; with lefts 12, 216 and 420 this leaves an 11-pixel gap
        // between the columns.
        button->setGeometry(b.left, b.top, 193, 113);
        button->setFont(UiFonts::Tahoma(22, true));
        button->setAutoDefault(false);
        button->setProperty("Tag", tag);
        // The tag is captured by value, so each lambda keeps its own index after the loop variable
        // advances.
        connect(button, &QPushButton::clicked, this, [this, tag] { SpeedButtonClicked(tag); });
        ++tag;
    }
    TranslateForm(texts);
}

TTrainingModeForm::~TTrainingModeForm() = default;

QStringList TTrainingModeForm::ButtonNames()
{
    QStringList names;
    for (const ModeButton &b : ModeButtons)
        names << QLatin1String(b.name);
    return names;
}

void TTrainingModeForm::TranslateForm(const TextCtrl &texts)
{
    try {
        for (const QString &name : ButtonNames())
            texts.TranslateControl(Context, findChild<QPushButton *>(name));
    } catch (const TextCtrl::EContextNotFound &) {
        // No texts loaded (or a language file without this form): the captions above stay.
    }
}

void TTrainingModeForm::SpeedButtonClicked(int tag)
{
    // Once a modal result is set, further clicks are ignored, so Mode() keeps the first choice.
    if (ModalResult() != 0)
        return;
    m_mode = tag;
    done(1);
}
