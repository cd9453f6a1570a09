/*
 * Builds the password dialog's faded panel with a masked line edit, a key grid that types into
 * that same edit, and Cancel and OK buttons, and maps each way out to a result code. Enter pressed
 * in the edit is caught by the event filter and ends the dialog with 1, as OK does; Cancel and
 * Escape end it with 2. AskPassword wraps a whole modal run and turns the result into an optional
 * text.
 */
#include "screens/TEnterPasswordForm.h"

#include "core/UiFonts.h"
#include "widgets/TCaptionButton.h"
#include "widgets/TKeyGrid.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>

TEnterPasswordForm::TEnterPasswordForm(QWidget *owner)
    : TFadedDialog(owner, QStringLiteral("EnterPasswordForm"), QSize(773, 361))
{
    QFrame *face = FrontPanel();
    // Leaves a 12 px margin on each side of the panel; every row spans this width.
    const int width = face->width() - 24;

    ExplanationLabel = new QLabel(QStringLiteral("Enter password to unlock the database"), face);
    ExplanationLabel->setObjectName(QStringLiteral("ExplanationLabel"));
    ExplanationLabel->setGeometry(12, 6, width, 34);
    ExplanationLabel->setFont(UiFonts::Tahoma(22));

    PassEdit = new QLineEdit(face);
    PassEdit->setObjectName(QStringLiteral("PassEdit"));
    PassEdit->setEchoMode(QLineEdit::Password);
    PassEdit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; padding: 0 8px; }"));
    PassEdit->setFont(UiFonts::Tahoma(24));
    PassEdit->setGeometry(12, 42, width, 44);
    PassEdit->installEventFilter(this);

    TouchKeyboard1 = new TKeyGrid(face);
    // Keys tapped on the grid go into PassEdit, the same edit the physical keyboard types into.
    TouchKeyboard1->SetTarget(PassEdit);
    TouchKeyboard1->setGeometry(12, 94, width, 192);

    // A touch screen has no Escape key.
    CancelButton = new TCaptionButton(QStringLiteral("Cancel"), face);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(12, 294, 180, 48);
    OkButton = new TCaptionButton(QStringLiteral("OK"), face);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    // Right-aligned: its right edge lands at 12 + width, level with the edit's right edge.
    OkButton->setGeometry(12 + width - 180, 294, 180, 48);
    for (QPushButton *button : {CancelButton, OkButton}) {
        button->setFont(UiFonts::Tahoma(22, true));
        // No focus and no auto-default, so the edit keeps focus and Enter reaches the event filter
        // instead of pressing a button.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
    }
    connect(OkButton, &QPushButton::clicked, this, [this] { done(ResultOk); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    SetEscapeResult(ResultCancel);
}

TEnterPasswordForm::~TEnterPasswordForm() = default;

QString TEnterPasswordForm::Password() const
{
    return PassEdit->text();
}

std::optional<QString> TEnterPasswordForm::AskPassword()
{
    TEnterPasswordForm form(nullptr);
    // Any result but 1 counts as cancelled; an accepted empty entry still returns an empty string,
    // not nullopt.
    if (form.exec() != ResultOk)
        return std::nullopt;
    return form.Password();
}

bool TEnterPasswordForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PassEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Consumed here so the edit never handles it; the text is accepted as it stands, empty
        // included.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            done(ResultOk);
            return true;
        }
    }
    return TFadedDialog::eventFilter(watched, event);
}

void TEnterPasswordForm::showEvent(QShowEvent *event)
{
    TFadedDialog::showEvent(event);
    // Focus goes to the edit on each show, so typing works without tapping it first.
    PassEdit->setFocus();
}
