#include "screens/TEnterPasswordForm.h"

#include "core/WidgetPlacement.h"
#include "screens/TFadeThread.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include <functional>

namespace {

const char kStyle[] = R"(
QDialog#EnterPasswordForm { background: #D6E3F4; border: 2px solid #1F4E8C; }
QLabel#ExplanationLabel { font-family: Tahoma; font-size: 22px; color: #10243F; }
QLineEdit#PassEdit { font-family: Tahoma; font-size: 26px; background: white; border: 2px solid #1F4E8C;
    border-radius: 6px; padding: 2px 8px; lineedit-password-character: 42; }
QPushButton { font-family: Tahoma; font-size: 22px; color: #10243F; background: #F4F8FD;
    border: 1px solid #1F4E8C; border-radius: 6px; }
QPushButton:pressed { background: #A9C2E6; }
QPushButton:checked { background: #1F4E8C; color: white; }
QPushButton#KeyOk { background: #1F4E8C; color: white; font-weight: bold; }
)";

// Sends one key as the keyboard would, to the password field.
void Type(QWidget *target, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

} // namespace

TEnterPasswordForm::TEnterPasswordForm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("EnterPasswordForm"));
    setModal(true);
    setFixedSize(773, 361);
    setStyleSheet(QString::fromLatin1(kStyle));

    ExplanationLabel = new QLabel(QStringLiteral("Enter password to unlock the database"), this);
    ExplanationLabel->setObjectName(QStringLiteral("ExplanationLabel"));
    ExplanationLabel->setGeometry(12, 8, 749, 36);

    PassEdit = new QLineEdit(this);
    PassEdit->setObjectName(QStringLiteral("PassEdit"));
    PassEdit->setEchoMode(QLineEdit::Password);
    PassEdit->setGeometry(12, 48, 749, 46);
    PassEdit->installEventFilter(this);

    TouchKeyboard1 = new QWidget(this);
    TouchKeyboard1->setObjectName(QStringLiteral("TouchKeyboard1"));
    TouchKeyboard1->setGeometry(4, 102, 765, 255);

    const int keyWidth = 65;
    const int keyHeight = 47;
    const int step = keyWidth + 4;
    auto *shift = new QPushButton(QStringLiteral("\u21E7"), TouchKeyboard1);
    shift->setObjectName(QStringLiteral("KeyShift"));
    shift->setCheckable(true);
    auto addKey = [&](const QString &name, const QString &caption, int x, int y, int width,
                      const std::function<void()> &action) {
        auto *key = new QPushButton(caption, TouchKeyboard1);
        key->setObjectName(name);
        key->setFocusPolicy(Qt::NoFocus);
        key->setGeometry(x, y, width, keyHeight);
        connect(key, &QPushButton::clicked, this, action);
        return key;
    };
    const QStringList rows{QStringLiteral("1234567890"), QStringLiteral("qwertyuiop"), QStringLiteral("asdfghjkl"),
                           QStringLiteral("zxcvbnm,.-")};
    for (int r = 0; r < rows.size(); ++r) {
        const int y = r * (keyHeight + 4);
        const int indent = r == 3 ? step : r * (keyWidth / 3);
        for (int c = 0; c < rows[r].size(); ++c) {
            const QChar ch = rows[r][c];
            addKey(QStringLiteral("Key") + ch, QString(ch), indent + c * step, y, keyWidth, [this, ch, shift] {
                const QString text = shift->isChecked() ? QString(ch.toUpper()) : QString(ch);
                Type(PassEdit, ch.toUpper().unicode(), text);
                shift->setChecked(false);
            });
        }
    }
    addKey(QStringLiteral("KeyBackspace"), QStringLiteral("\u232B"), 10 * step, 0, keyWidth + 10,
           [this] { Type(PassEdit, Qt::Key_Backspace, QString()); });
    shift->setGeometry(0, 3 * (keyHeight + 4), keyWidth, keyHeight);
    shift->setFocusPolicy(Qt::NoFocus);
    const int y = 4 * (keyHeight + 4);
    addKey(QStringLiteral("KeyCancel"), QStringLiteral("Cancel"), 0, y, 2 * step - 4, [this] { done(ResultCancel); });
    addKey(QStringLiteral("KeySpace"), QString(), 2 * step, y, 7 * step - 4,
           [this] { Type(PassEdit, Qt::Key_Space, QStringLiteral(" ")); });
    addKey(QStringLiteral("KeyOk"), QStringLiteral("OK"), 9 * step, y, 2 * step + 6, [this] { done(ResultOk); });

    m_fade = std::make_unique<TFadeThread>(true, 2, this);
}

TEnterPasswordForm::~TEnterPasswordForm() = default;

QString TEnterPasswordForm::Password() const
{
    return PassEdit->text();
}

std::optional<QString> TEnterPasswordForm::AskPassword()
{
    TEnterPasswordForm form(nullptr);
    if (form.exec() != ResultOk)
        return std::nullopt;
    return form.Password();
}

bool TEnterPasswordForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PassEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            done(ResultOk);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TEnterPasswordForm::reject()
{
    // Escape and the window system's close.
    done(ResultCancel);
}

void TEnterPasswordForm::done(int result)
{
    if (m_closing || !isVisible())
        return;
    m_closing = true;
    if (m_fade) {
        m_fade->FadeOutAndWait();
        m_fade.reset();
    }
    QDialog::done(result);
}

void TEnterPasswordForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    CentreOnScreen(this);
    PassEdit->setFocus();
    if (m_fade)
        m_fade->FadeIn();
}
