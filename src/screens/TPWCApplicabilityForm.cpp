/*
 * Builds the safety questionnaire dialog: a group box with an info line and eight numbered
 * questions, and a Continue button that ends the dialog with 1. Escape is given result 0, and no
 * other button exists. Once the widgets exist, TranslateForm looks each translatable one up by
 * object name and passes it to the TextCtrl under this form's context; when that context is
 * missing, the built-in English stays.
 */
#include "screens/TPWCApplicabilityForm.h"

#include "core/TextCtrl.h"
#include "core/UiFonts.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// The context every TranslateControl call uses for this form's texts.
const QString Context = QStringLiteral("PWCApplicabilityForm");

// Shown when no translation is loaded.
const char *const Questions[] = {
    "Are you over 35 years old and have you been physically inactive for more than 6 months?",
    "Do you smoke a lot, more than 15 cigarettes per day?",
    "Do you have any heart disease? Have your parents had any heart problems?",
    "Is your blood pressure regularly over 160/90? (Check your blood pressure a couple of times before the "
    "test.)",
    "Is your resting pulse, before getting up in the morning, over 90 bpm?",
    "Do you often have difficulty breathing?",
    "Do you feel exertion, for example dizziness, chest pain or exhaustion, at a small workload?",
    "Do you regularly take heart medicine, such as a beta-blocker?",
};

// Must equal the length of Questions; the loop indexes it with i from 0 to 7.
constexpr int QuestionCount = 8;
constexpr int QuestionTop = 118;
// Row i starts at 118 + 58 * i, so the eighth row (i = 7) starts at 524 and ends at 576, inside
// the 580 px group.
constexpr int QuestionPitch = 58;

} // namespace

// Uses the program-wide TextCtrl; the second constructor takes any TextCtrl instead.
TPWCApplicabilityForm::TPWCApplicabilityForm(QWidget *owner)
    : TPWCApplicabilityForm(owner, TextCtrl::Instance())
{
}

TPWCApplicabilityForm::TPWCApplicabilityForm(QWidget *owner, const TextCtrl &texts)
    : TFadedDialog(owner, QStringLiteral("PWCApplicabilityForm"), QSize(643, 693))
{
    // There is no way round the questions but Continue.
    SetEscapeResult(0);
    QFrame *face = FrontPanel();

    auto *group = new QGroupBox(QStringLiteral("Safety Precautions"), face);
    group->setObjectName(QStringLiteral("SafetyGroupBox"));
    group->setGeometry(12, 8, 603, 580);
    group->setFont(UiFonts::Tahoma(20, true));

    auto *info = new QLabel(
        QStringLiteral("If you answer YES to any of the following questions, consult your doctor before taking "
                       "the test!"),
        group);
    info->setObjectName(QStringLiteral("InfoLabel"));
    info->setGeometry(14, 40, 575, 66);
    info->setWordWrap(true);
    info->setFont(UiFonts::Tahoma(18, true));

    for (int i = 0; i < QuestionCount; ++i) {
        const int top = QuestionTop + i * QuestionPitch;
        auto *number = new QLabel(QString::number(i + 1) + QLatin1Char('.'), group);
        number->setObjectName(QStringLiteral("NumberLabel%1").arg(i + 1));
        number->setGeometry(14, top, 30, 52);
        number->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        number->setFont(UiFonts::Tahoma(17, true));

        auto *question = new QLabel(QString::fromUtf8(Questions[i]), group);
        question->setObjectName(QStringLiteral("Question%1Label").arg(i + 1));
        question->setGeometry(46, top, 543, 52);
        question->setWordWrap(true);
        question->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        question->setFont(UiFonts::Tahoma(17));
    }

    auto *continueButton = new QPushButton(QStringLiteral("Continue"), face);
    continueButton->setObjectName(QStringLiteral("ContinueButton"));
    continueButton->setGeometry((face->width() - 257) / 2, 600, 257, 70);
    continueButton->setFont(UiFonts::Tahoma(24, true));
    continueButton->setAutoDefault(false);
    connect(continueButton, &QPushButton::clicked, this, &TPWCApplicabilityForm::ContinueButtonClick);

    // Runs last because it finds the widgets by object name, so they must already exist.
    TranslateForm(texts);
}

TPWCApplicabilityForm::~TPWCApplicabilityForm() = default;

// Ten names: the group, the info label and the eight question labels; the number labels and
// Continue are never translated. Each name must equal an object name set in the constructor.
QStringList TPWCApplicabilityForm::TranslatedNames()
{
    QStringList names{QStringLiteral("SafetyGroupBox"), QStringLiteral("InfoLabel")};
    for (int i = 1; i <= QuestionCount; ++i)
        names << QStringLiteral("Question%1Label").arg(i);
    return names;
}

void TPWCApplicabilityForm::TranslateForm(const TextCtrl &texts)
{
    // Only a missing context is caught; any other exception from TranslateControl leaves the
    // constructor.
    try {
        for (const QString &name : TranslatedNames())
            texts.TranslateControl(Context, findChild<QWidget *>(name));
    } catch (const TextCtrl::EContextNotFound &) {
        // No texts loaded (or a language file without this form): the texts above stay.
    }
}

void TPWCApplicabilityForm::ContinueButtonClick()
{
    // Result 1 is the only result a button of this form gives.
    done(1);
}
