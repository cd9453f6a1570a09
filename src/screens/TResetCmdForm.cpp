/*
 * Builds the control-mode dialog in code and lets a TorvanCmdCtrl drive it. The controller feeds
 * status text and progress through the setters, switches the dots timer on and off, and ends the
 * dialog with SetDone. The user picks one of four command types in an exclusive button group; Save
 * sends the checked button's tag to the controller and then locks the choice. Abort, Escape and
 * the window system's close end the dialog as Abort, except that reject ignores them while the
 * controller reports a save under way.
 */
#include "screens/TResetCmdForm.h"

#include "core/UiFonts.h"
#include "ergometer/TorvanCmdTexts.h"
#include "screens/TorvanCmdCtrl.h"
#include "widgets/MessageBoxes.h"
#include "widgets/TCaptionButton.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <exception>

namespace {

using UiFonts::Tahoma;

// One command-type button. Its tag is both its id in the button group and its "Tag" property, and
// PressTypeButton and SaveButtonClick match on that property.
struct TypeButton
{
    int tag;
    const char *name;
    int left;
    int top;
    const char *caption;
};

constexpr TypeButton TypeButtons[] = {
    {0, "PCTerminalSpeedButton", 11, 49, "PC / Terminal"},
    {1, "SiemensSpeedButton", 11, 119, "Siemens MegaCart"},
    {2, "EKGSpeedButton", 263, 49, "Diverse EKG device"},
    {3, "OtherSpeedButton", 263, 119, "Other devices"},
};

} // namespace

TResetCmdForm::TResetCmdForm(QWidget *owner, TorvanCmdCtrl *controller)
    : TFadedDialog(owner, QStringLiteral("ResetCmdForm"), QSize(509, 391)), m_controller(controller)
{
    setWindowTitle(QStringLiteral("Change Control Mode"));
    setFont(Tahoma(11));
    // Hands Abort to the base as the result for Escape; reject below still decides whether an
    // Escape or close is let through.
    SetEscapeResult(ResultAbort);
    QFrame *face = FrontPanel();

    m_mainLabel = new QLabel(QStringLiteral("Initializing serial port..."), face);
    m_mainLabel->setObjectName(QStringLiteral("MainLabel"));
    // Wider than its 224 pixels: the status texts are longer and the label must not cut them.
    m_mainLabel->setGeometry(8, 16, 457, 24);
    m_mainLabel->setFont(Tahoma(21, true));

    m_progressBar = new QProgressBar(face);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar"));
    m_progressBar->setGeometry(8, 56, 457, 34);
    // Eleven steps, 0 to 10. QProgressBar leaves its value unchanged when setValue is given a
    // number outside this range.
    m_progressBar->setRange(0, 10);
    m_progressBar->setValue(0);
    // The form's own 11 pixels are too small beside the other texts of a touch dialog.
    m_progressBar->setFont(Tahoma(20));

    // Touch buttons with the sizes of the other dialogs': no icon, no underlined mnemonic.
    m_abortButton = new TCaptionButton(QStringLiteral("&Abort"), face);
    m_abortButton->setObjectName(QStringLiteral("AbortBitBtn"));
    m_abortButton->setGeometry(271, 295, 130, 66);
    m_abortButton->setFont(Tahoma(24, true));
    connect(m_abortButton, &QPushButton::clicked, this, [this] { done(ResultAbort); });

    m_saveButton = new TCaptionButton(QStringLiteral("&Save"), face);
    m_saveButton->setObjectName(QStringLiteral("SaveButton"));
    m_saveButton->setGeometry(66, 295, 130, 66);
    m_saveButton->setFont(Tahoma(24, true));
    m_saveButton->setEnabled(false);
    // Not auto-default, so while it has focus, Enter does not press it as the dialog's default
    // button.
    m_saveButton->setAutoDefault(false);
    connect(m_saveButton, &QPushButton::clicked, this, &TResetCmdForm::SaveButtonClick);

    m_typeGroupBox = new QGroupBox(QStringLiteral("Command Type"), face);
    m_typeGroupBox->setObjectName(QStringLiteral("TypeGroupBox"));
    m_typeGroupBox->setGeometry(8, 96, 457, 193);
    m_typeGroupBox->setFont(Tahoma(20, true));

    // The group is exclusive and tag 0 starts checked, so one button is normally checked and Save
    // sends one command type.
    m_typeButtons = new QButtonGroup(this);
    m_typeButtons->setExclusive(true);
    for (const TypeButton &b : TypeButtons) {
        auto *button = new TCaptionButton(QString::fromLatin1(b.caption), m_typeGroupBox);
        button->setObjectName(QLatin1String(b.name));
        button->setGeometry(b.left, b.top, 177, 64);
        button->setFont(Tahoma(20, true));
        button->setCheckable(true);
        button->setAutoDefault(false);
        button->setProperty("Tag", b.tag);
        button->setChecked(b.tag == 0);
        m_typeButtons->addButton(button, b.tag);
    }

    m_pointTimer = new QTimer(this);
    m_pointTimer->setObjectName(QStringLiteral("PointTimer"));
    // One tick a second. Each tick adds a dot, so a full cycle from 0 to 6 dots takes seven
    // seconds.
    m_pointTimer->setInterval(1000);
    connect(m_pointTimer, &QTimer::timeout, this, &TResetCmdForm::PointTimerTimer);
}

TResetCmdForm::~TResetCmdForm() = default;

void TResetCmdForm::SetProgress(int32_t position)
{
    m_progressBar->setValue(position);
    // repaint paints at once instead of on the next pass of the event loop. The change therefore
    // shows even while the caller keeps the loop busy.
    m_progressBar->repaint();
}

void TResetCmdForm::SetStatusText(const QString &text)
{
    m_mainLabel->setText(text);
    // Paints at once, as SetProgress does.
    m_mainLabel->repaint();
}

void TResetCmdForm::EnablePointTimer(bool on)
{
    if (on)
        m_pointTimer->start();
    else
        m_pointTimer->stop();
}

bool TResetCmdForm::IsPointTimerActive() const
{
    return m_pointTimer->isActive();
}

void TResetCmdForm::PressTypeButton(int32_t type)
{
    // A type with no matching tag checks nothing. A match unchecks the previously checked button
    // through the exclusive group.
    for (QAbstractButton *button : m_typeButtons->buttons()) {
        if (button->property("Tag").toInt() == type)
            button->setChecked(true);
    }
}

void TResetCmdForm::EnableTypeChoice(bool on)
{
    m_typeGroupBox->setEnabled(on);
    m_saveButton->setEnabled(on);
}

void TResetCmdForm::SetDone()
{
    done(ResultDone);
}

void TResetCmdForm::PointTimerTimer()
{
    // The message box below runs its own event loop, in which further ticks would
    // stack box upon box.
    if (m_inPointTimer)
        return;
    m_inPointTimer = true;
    try {
        const QString switchOn =
            m_controller->Texts().GetText(QStringLiteral("TorvanControls"), QStringLiteral("_SwitchOnOff"));
        SetStatusText(switchOn + QString(m_dotCount, QLatin1Char('.')));
        // The count advances after the text is built, so the shown counts run 0, 1, …, 6. After
        // showing 6 dots the count wraps to 0, because 6 > 5.
        m_dotCount = m_dotCount > 5 ? 0 : m_dotCount + 1;
    } catch (const std::exception &e) {
        MessageBoxes::Current().Show(this, MessageBoxes::Icon::Critical, QCoreApplication::applicationName(),
                                     QStringLiteral("En error occured while updating label...\n") +
                                         QString::fromUtf8(e.what()),
                                     QMessageBox::Ok);
    }
    m_inPointTimer = false;
}

void TResetCmdForm::SaveButtonClick()
{
    for (QAbstractButton *button : m_typeButtons->buttons()) {
        if (button->isChecked())
            m_controller->SendNewCommandType(button->property("Tag").toInt());
    }
    // Locks the choice once the type is sent; EnableTypeChoice(true) opens it again.
    m_saveButton->setEnabled(false);
    m_typeGroupBox->setEnabled(false);
}

void TResetCmdForm::reject()
{
    // Escape and the window system's close count as Abort, but not once the change
    // is under way.
    if (m_controller != nullptr && m_controller->IsSaving())
        return;
    // With a null controller this override never holds the close back.
    TFadedDialog::reject();
}

void TResetCmdForm::done(int result)
{
    // The timer is stopped before the base closes, so no tick rewrites the label of a closed
    // dialog. SetDone and the Abort button both come through here.
    m_pointTimer->stop();
    TFadedDialog::done(result);
}
