/*
 * Builds the number pad: a header label, a digits-only line edit capped at MaxDigits, a 3-by-4
 * grid of digit keys with Backspace and the OK picture in its bottom row, and + and - keys in a
 * side column. Digit keys post key events to the focused field, so typed digits pass the edit's
 * validator and length limit. Backspace, + and - rewrite the text directly. SetValue records the
 * caller's text, which reject puts back. Enter, the OK picture and done(1) end with 1, and reject
 * ends with 2.
 */
#include "widgets/TNumPadForm.h"

#include "core/UiFonts.h"
#include "widgets/Pictures.h"
#include "widgets/TImageButton.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace {

// Key cell size and spacing in pixels; the grid's top-left corner is at (Left, GridTop).
constexpr int KeyWidth = 72;
constexpr int KeyHeight = 68;
constexpr int Gap = 6;
constexpr int Left = 12;
constexpr int GridTop = 100;

struct DigitKey
{
    const char *name;
    int digit;
    int column;
    int row;
};

// Phone layout: row 0 holds 7 8 9 and row 2 holds 1 2 3. The 0 sits alone in the middle of row 3,
// which leaves columns 0 and 2 of that row for Backspace and OK.
constexpr DigitKey DigitKeys[] = {
    {"SpeedButton1", 7, 0, 0}, {"SpeedButton2", 8, 1, 0}, {"SpeedButton3", 9, 2, 0},
    {"SpeedButton4", 4, 0, 1}, {"SpeedButton5", 5, 1, 1}, {"SpeedButton6", 6, 2, 1},
    {"SpeedButton7", 1, 0, 2}, {"SpeedButton8", 2, 1, 2}, {"SpeedButton9", 3, 2, 2},
    {"SpeedButton10", 0, 1, 3},
};

QRect KeyRect(int column, int row)
{
    // Example: column 2, row 3 gives x = 12 + 2 * 78 = 168 and y = 100 + 3 * 74 = 322, a 72x68
    // cell.
    return {Left + column * (KeyWidth + Gap), GridTop + row * (KeyHeight + Gap), KeyWidth, KeyHeight};
}

} // namespace

TNumPadForm::TNumPadForm(QWidget *owner)
    : TFadedDialog(owner, QStringLiteral("NumPadForm"), QSize(329, 407))
{
    QFrame *face = FrontPanel();
    const QFont font = UiFonts::Tahoma(27);
    // 3 * 72 + 2 * 6 + 6 + 55 = 289: three keys with their two gaps, the gap before the side
    // column, and the 55-pixel side column itself.
    const int width = 3 * KeyWidth + 2 * Gap + Gap + 55; // the grid and the +/- column

    m_header = new QLabel(face);
    m_header->setObjectName(QStringLiteral("HeaderLabel"));
    m_header->setGeometry(Left, 8, width, 33);
    m_header->setAlignment(Qt::AlignCenter);
    m_header->setTextFormat(Qt::PlainText);
    m_header->setFont(UiFonts::Tahoma(22, true));

    m_edit = new QLineEdit(face);
    m_edit->setObjectName(QStringLiteral("NumPadEdit"));
    m_edit->setGeometry(Left, 48, width, 41);
    m_edit->setFont(font);
    m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_edit->setMaxLength(MaxDigits);
    // The validator accepts no minus sign and nothing but digits, so the text never holds a
    // negative number. With MaxDigits 6 the longest text is 999999, which equals MaxValue.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edit));
    // The filter makes a tap on the field select all of its text (see eventFilter).
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { done(1); });

    for (const DigitKey &key : DigitKeys) {
        auto *button = new QPushButton(QString::number(key.digit), face);
        button->setObjectName(QLatin1String(key.name));
        button->setGeometry(KeyRect(key.column, key.row));
        button->setFont(font);
        // The field keeps the focus, so the typed digit lands there.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        const int digit = key.digit;
        // Uses pressed, not clicked, so the digit is typed as the finger goes down. The digit is
        // copied into the lambda.
        connect(button, &QPushButton::pressed, this, [this, digit] { SpeedButtonMouseDown(digit); });
    }

    auto *backspace = new QPushButton(face);
    backspace->setObjectName(QStringLiteral("SpeedButton11"));
    backspace->setGeometry(KeyRect(0, 3));
    backspace->setFocusPolicy(Qt::NoFocus);
    backspace->setAutoDefault(false);
    backspace->setIcon(QIcon(Pictures::Get(QStringLiteral("PNG_BACKSPACE"), QSize(48, 36))));
    backspace->setIconSize(QSize(48, 36));
    connect(backspace, &QPushButton::clicked, this, &TNumPadForm::SpeedButton11Click);

    m_okImage = new TImageButton(face);
    m_okImage->setObjectName(QStringLiteral("OKImage"));
    const QRect okCell = KeyRect(2, 3);
    // The OK picture is square, KeyHeight on a side, and is centred in its cell: the x offset is
    // (72 - 68) / 2 = 2.
    m_okImage->setGeometry(okCell.x() + (KeyWidth - KeyHeight) / 2, okCell.y(), KeyHeight, KeyHeight);
    m_okImage->SetPictures(QStringLiteral("PNG_OK"));
    // The dialog closes when the picture is released, not when it is pressed.
    connect(m_okImage, &TImageButton::MouseUp, this, [this] { done(1); });

    const int sideLeft = Left + 3 * (KeyWidth + Gap);
    auto *plus = new QPushButton(QStringLiteral("+"), face);
    plus->setObjectName(QStringLiteral("PlusButton"));
    plus->setGeometry(sideLeft, GridTop, 55, 102);
    auto *minus = new QPushButton(QStringLiteral("-"), face);
    minus->setObjectName(QStringLiteral("MinusButton"));
    // The minus key's bottom lines up with the grid's bottom at GridTop + 4 * 68 + 3 * 6 = 390, so
    // its top is 390 - 102 = 288. The plus key spans 100 to 202.
    minus->setGeometry(sideLeft, GridTop + 4 * KeyHeight + 3 * Gap - 102, 55, 102);
    for (QPushButton *side : {plus, minus}) {
        side->setFont(UiFonts::Tahoma(36, true));
        side->setFocusPolicy(Qt::NoFocus);
        side->setAutoDefault(false);
    }
    connect(plus, &QPushButton::clicked, this, &TNumPadForm::PlusButtonClick);
    connect(minus, &QPushButton::clicked, this, &TNumPadForm::MinusButtonClick);

    m_edit->setFocus();
}

TNumPadForm::~TNumPadForm() = default;

void TNumPadForm::SetValue(int32_t value)
{
    // Clamping to [0, MaxValue] keeps the text within the validator and MaxDigits; for example -5
    // shows 0 and 1234567 shows 999999. The shown text becomes the value that reject restores.
    m_edit->setText(QString::number(std::clamp<int32_t>(value, 0, MaxValue)));
    m_callerText = m_edit->text();
}

int32_t TNumPadForm::GetValue() const
{
    bool ok = false;
    const int32_t value = m_edit->text().toInt(&ok);
    // Empty text fails toInt, so an empty field reads as 0.
    return ok ? value : 0;
}

void TNumPadForm::SpeedButtonMouseDown(int digit)
{
    // The focused field is NumPadEdit unless a caller put another control of the pad there.
    QWidget *target = QApplication::focusWidget();
    // When no widget has the focus, or the focused one is in another window, the field is used
    // instead, so a digit key types only into this dialog.
    if (target == nullptr || target->window() != this)
        target = m_edit;
    const QString text = QString::number(digit);
    // Qt::Key_0 through Qt::Key_9 are consecutive, so Key_0 + digit is that digit's key.
    const auto key = static_cast<Qt::Key>(Qt::Key_0 + digit);
    // The events are posted, not sent, so the event loop handles both after the pressed handler
    // has returned.
    QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

void TNumPadForm::SpeedButton11Click()
{
    QString text = m_edit->text();
    text.chop(1);
    m_edit->setText(text);
    // Drops the last character whatever the cursor position or selection, then moves the cursor to
    // the end. Empty text stays empty.
    m_edit->setCursorPosition(text.size());
}

void TNumPadForm::PlusButtonClick()
{
    // GetValue is at most 999999, so the + 1 cannot overflow. 999999 stays 999999, and an empty
    // field becomes 1.
    m_edit->setText(QString::number(std::min(GetValue() + 1, MaxValue)));
}

void TNumPadForm::MinusButtonClick()
{
    // 0 stays 0, and an empty field also gives 0.
    m_edit->setText(QString::number(std::max(GetValue() - 1, 0)));
}

void TNumPadForm::reject()
{
    // Restores the caller's text only while no result is set and the dialog is not closed. A
    // reject that arrives after a result was already chosen leaves the field as it is.
    if (ModalResult() == 0 && !IsClosed())
        m_edit->setText(m_callerText);
    // Every cancel path ends with result 2, whatever the base class would pick.
    done(2);
}

void TNumPadForm::showEvent(QShowEvent *event)
{
    TFadedDialog::showEvent(event);
    // The value shows selected: the first digit typed replaces it.
    m_edit->setFocus();
    m_edit->selectAll();
}

bool TNumPadForm::eventFilter(QObject *watched, QEvent *event)
{
    // A tap on the field selects it all, so the next digit replaces the value.
    if (watched == m_edit && event->type() == QEvent::MouseButtonRelease)
        m_edit->selectAll();
    // The event is not consumed here; the base class's filter decides its fate.
    return TFadedDialog::eventFilter(watched, event);
}
