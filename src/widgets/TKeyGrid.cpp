/*
 * Builds an on-screen keyboard from a static table of four rows and turns each button click into a
 * key press and release sent to the set target or, without one, to the focused widget. Shift is a
 * checkable key that switches every character key's caption between its normal and shifted text.
 * Shift stays on for one typed character and then drops. Keys never take focus, so the field being
 * typed into keeps it.
 */
#include "widgets/TKeyGrid.h"

#include "core/UiFonts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

struct TKeyGrid::KeyDef
{
    const char *name;
    const char *normal;  // the typed text; empty for the special keys
    const char *shifted;
    Qt::Key key;
    // Stretch factor within the row's layout: a plain key at 4 beside Backspace at 7 makes
    // Backspace 7/4 as wide, spacing aside.
    int width; // in quarter keys
};

TKeyGrid::TKeyGrid(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TouchKeyboard1"));
    static const std::vector<std::vector<KeyDef>> Rows = {
        {{"Key1", "1", "!", Qt::Key_1, 4}, {"Key2", "2", "@", Qt::Key_2, 4}, {"Key3", "3", "#", Qt::Key_3, 4},
         {"Key4", "4", "$", Qt::Key_4, 4}, {"Key5", "5", "%", Qt::Key_5, 4}, {"Key6", "6", "^", Qt::Key_6, 4},
         {"Key7", "7", "&", Qt::Key_7, 4}, {"Key8", "8", "*", Qt::Key_8, 4}, {"Key9", "9", "(", Qt::Key_9, 4},
         {"Key0", "0", ")", Qt::Key_0, 4}, {"KeyMinus", "-", "_", Qt::Key_Minus, 4},
         {"KeyBackspace", "", "", Qt::Key_Backspace, 7}},
        {{"KeyQ", "q", "Q", Qt::Key_Q, 4}, {"KeyW", "w", "W", Qt::Key_W, 4}, {"KeyE", "e", "E", Qt::Key_E, 4},
         {"KeyR", "r", "R", Qt::Key_R, 4}, {"KeyT", "t", "T", Qt::Key_T, 4}, {"KeyY", "y", "Y", Qt::Key_Y, 4},
         {"KeyU", "u", "U", Qt::Key_U, 4}, {"KeyI", "i", "I", Qt::Key_I, 4}, {"KeyO", "o", "O", Qt::Key_O, 4},
         {"KeyP", "p", "P", Qt::Key_P, 4}, {"KeyEqual", "=", "+", Qt::Key_Equal, 4},
         {"KeyEnter", "", "", Qt::Key_Return, 7}},
        {{"KeyA", "a", "A", Qt::Key_A, 4}, {"KeyS", "s", "S", Qt::Key_S, 4}, {"KeyD", "d", "D", Qt::Key_D, 4},
         {"KeyF", "f", "F", Qt::Key_F, 4}, {"KeyG", "g", "G", Qt::Key_G, 4}, {"KeyH", "h", "H", Qt::Key_H, 4},
         {"KeyJ", "j", "J", Qt::Key_J, 4}, {"KeyK", "k", "K", Qt::Key_K, 4}, {"KeyL", "l", "L", Qt::Key_L, 4},
         {"KeySemicolon", ";", ":", Qt::Key_Semicolon, 4}, {"KeyApostrophe", "'", "\"", Qt::Key_Apostrophe, 4},
         {"KeySlash", "/", "?", Qt::Key_Slash, 7}},
        {{"KeyShift", "", "", Qt::Key_Shift, 8}, {"KeyZ", "z", "Z", Qt::Key_Z, 4},
         {"KeyX", "x", "X", Qt::Key_X, 4}, {"KeyC", "c", "C", Qt::Key_C, 4}, {"KeyV", "v", "V", Qt::Key_V, 4},
         {"KeyB", "b", "B", Qt::Key_B, 4}, {"KeyN", "n", "N", Qt::Key_N, 4}, {"KeyM", "m", "M", Qt::Key_M, 4},
         {"KeyComma", ",", "<", Qt::Key_Comma, 4}, {"KeyPeriod", ".", ">", Qt::Key_Period, 4},
         {"KeySpace", " ", " ", Qt::Key_Space, 11}},
    };

    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    // Each row's layout sums its own stretches, so widths are relative within one row; the first
    // row sums 11 × 4 + 7 = 51.
    for (const std::vector<KeyDef> &row : Rows) {
        auto *line = new QHBoxLayout;
        line->setSpacing(4);
        for (const KeyDef &key : row) {
            auto *button = new QPushButton(this);
            button->setObjectName(QLatin1String(key.name));
            // NoFocus keeps focus in the text field, which Press relies on when it falls back to
            // QApplication::focusWidget().
            button->setFocusPolicy(Qt::NoFocus);
            button->setAutoDefault(false);
            button->setFont(UiFonts::Tahoma(22));
            button->setMinimumSize(30, 44);
            // Ignored horizontally, so the stretch factors alone share out the width and caption
            // length does not.
            button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
            if (key.key == Qt::Key_Backspace)
                button->setText(QStringLiteral("\u2190"));
            else if (key.key == Qt::Key_Return)
                button->setText(QStringLiteral("Enter"));
            else if (key.key == Qt::Key_Shift)
                button->setText(QStringLiteral("Shift"));
            else if (key.key == Qt::Key_Space)
                button->setText(QStringLiteral("Space"));
            else
                m_characterKeys << button;
            button->setProperty("normal", QString::fromUtf8(key.normal));
            button->setProperty("shifted", QString::fromUtf8(key.shifted));
            if (key.key == Qt::Key_Shift)
                button->setCheckable(true);
            const KeyDef def = key;
            connect(button, &QPushButton::clicked, this, [this, def] { Press(def); });
            line->addWidget(button, key.width);
        }
        rows->addLayout(line);
    }
    SetShifted(false);
}

TKeyGrid::~TKeyGrid() = default;

void TKeyGrid::SetTarget(QWidget *target)
{
    m_target = target;
}

QPushButton *TKeyGrid::Key(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

void TKeyGrid::Press(const KeyDef &key)
{
    if (key.key == Qt::Key_Shift) {
        SetShifted(!m_shifted);
        return;
    }
    // Without a target the widget that has focus at the time of the click receives the key; with
    // neither, the press is dropped.
    QWidget *target = m_target != nullptr ? m_target.data() : QApplication::focusWidget();
    if (target == nullptr)
        return;
    // Backspace sends no text, Enter a carriage return, and other keys the text for the shift
    // state; Shift then KeyQ sends Key_Q with ShiftModifier and text "Q".
    const QString text = key.key == Qt::Key_Backspace ? QString()
                         : key.key == Qt::Key_Return  ? QStringLiteral("\r")
                         : QString::fromUtf8(m_shifted ? key.shifted : key.normal);
    const Qt::KeyboardModifiers modifiers = m_shifted ? Qt::ShiftModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, key.key, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, key.key, modifiers, text);
    // Sent, not posted: Enter may close the dialog, and a typed key must land before it.
    QPointer<QWidget> guard(target);
    QApplication::sendEvent(target, &press);
    // The press may close or delete the target (Enter ending a dialog), so the release goes out
    // only while it still exists.
    if (guard)
        QApplication::sendEvent(target, &release);
    // Shift lasts for one typed character: after Shift, "a" types "A" and unshifts. Backspace and
    // Enter, whose normal text is empty, leave it on; Space, whose text is a blank, drops it.
    if (m_shifted && !QString::fromUtf8(key.normal).isEmpty())
        SetShifted(false);
}

void TKeyGrid::SetShifted(bool on)
{
    m_shifted = on;
    // Looked up by object name, so the Shift key's checked state depends on the table naming it
    // "KeyShift".
    if (QPushButton *shift = Key(QStringLiteral("KeyShift")))
        shift->setChecked(on);
    // '&' is doubled so that Key7's shifted caption shows an ampersand rather than being read as a
    // mnemonic marker.
    for (QPushButton *button : m_characterKeys)
        button->setText(button->property(on ? "shifted" : "normal").toString().replace(
            QLatin1Char('&'), QStringLiteral("&&")));
}
