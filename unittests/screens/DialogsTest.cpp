/*
 * Tests that drive the faded dialogs as a user would, through RunModal. RunModal starts the
 * dialog's own modal loop, waits in FadedIn until its fade thread reports done, and then runs a
 * scripted user. It forces the dialog closed with -1 three seconds later if the script left it
 * open, so every test ends. Most cases are table-driven, such as the number pad's keys and the
 * form texts. Other tests check the questionnaire, the captions the forms fall back to without a
 * language file, and how stored text and eliding labels show what they are given.
 */
#include "support/MainWindowFixture.h"

#include "core/TextCtrl.h"
#include "screens/TPWCApplicabilityForm.h"
#include "screens/TTrainingModeForm.h"
#include "widgets/StoredText.h"
#include "widgets/TElidedLabel.h"
#include "widgets/TFadeThread.h"
#include "widgets/TImageButton.h"
#include "widgets/TNumPadForm.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <vector>
#include <ostream>
#include <string>

namespace {

// Pumps events in 5 ms slices for at most 20 s until the fade thread is done. It returns false
// when the dialog has no fade thread or the time runs out, and then RunModal skips the user
// script.
bool FadedIn(TFadedDialog &dialog)
{
    QElapsedTimer clock;
    clock.start();
    while (dialog.FadeThread() != nullptr && !dialog.FadeThread()->Done && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return dialog.FadeThread() != nullptr && dialog.FadeThread()->Done;
}

// Runs the dialog modally; once it has faded in, does what a user would.
int RunModal(TFadedDialog &dialog, std::function<void()> user)
{
    // A zero-delay single shot runs only once exec below has started its event loop, so the script
    // acts on the dialog while it is shown. With the dialog as context object, the timer is
    // dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&dialog, user] {
        if (FadedIn(dialog))
            user();
        // Whatever the user did, the test ends: a dialog left open is a failure below.
        QTimer::singleShot(3000, &dialog, [&dialog] {
            // A ModalResult of 0 means the dialog set no result. Ending with -1 keeps a forced end
            // apart from the results 1 and 2 that the tests expect.
            if (dialog.isVisible() && dialog.ModalResult() == 0)
                dialog.QDialog::done(-1);
        });
    });
    return dialog.exec();
}

// The fixture's main window is the parent of every dialog made here.
class Dialogs : public MainWindowFixture<>
{
};

// ---- number pad ----

struct PadCase
{
    const char *name;
    int start;
    std::vector<const char *> keys; // control names, or "Enter", "Escape", "Close"
    int result;
    int value;
};

// Lets gtest print a case by its name in failure messages instead of as raw bytes.
void PrintTo(const PadCase &c, std::ostream *os)
{
    *os << c.name;
}

// The pad buttons are named by position, not by digit. The seven-digit case shows SpeedButton7
// typing 1 through to SpeedButton1 typing 7, and the seventh digit is dropped. By the same case,
// the first case's SpeedButton1 and SpeedButton9 type 7 and 3, so 120 becomes 73. In the Escape
// and Close cases, whatever was typed is thrown away and GetValue stays 41.
const PadCase PadCases[] = {
    {"typed digits replace the value", 120, {"SpeedButton1", "SpeedButton9", "Enter"}, 1, 73},
    {"backspace on empty stays empty", 5, {"SpeedButton11", "SpeedButton11", "OKImage"}, 1, 0},
    {"minus stops at zero", 1, {"MinusButton", "MinusButton", "MinusButton", "OKImage"}, 1, 0},
    {"plus adds one", 41, {"PlusButton", "OKImage"}, 1, 42},
    {"seven digits keep six", 0,
     {"SpeedButton7", "SpeedButton8", "SpeedButton9", "SpeedButton4", "SpeedButton5", "SpeedButton6",
      "SpeedButton1", "Enter"},
     1, 123456},
    {"plus stops at the largest six-digit number", 999999, {"PlusButton", "OKImage"}, 1, 999999},
    {"Escape gives 2 and the callers value", 41, {"SpeedButton1", "SpeedButton10", "Escape"}, 2, 41},
    {"the windows close gives 2 and the callers value", 41, {"SpeedButton2", "Close"}, 2, 41},
};

class NumPad : public Dialogs, public ::testing::WithParamInterface<PadCase>
{
};

TEST_P(NumPad, KeysGiveTheResultAndValue)
{
    const PadCase &c = GetParam();
    TNumPadForm pad(&main);
    pad.SetValue(c.start);
    pad.HeaderLabel()->setText(QStringLiteral("Pedal rate"));
    const int result = RunModal(pad, [&] {
        for (const char *key : c.keys) {
            const QString name = QLatin1String(key);
            // The field is looked up for each key because only Enter needs it.
            auto *edit = pad.findChild<QLineEdit *>(QStringLiteral("NumPadEdit"));
            if (name == QLatin1String("Enter"))
                QTest::keyClick(edit, Qt::Key_Return);
            else if (name == QLatin1String("Escape"))
                QTest::keyClick(&pad, Qt::Key_Escape);
            else if (name == QLatin1String("Close"))
                pad.close();
            else
                QTest::mouseClick(pad.findChild<QWidget *>(name), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
            // Each key's effect is settled before the next key is sent, so cases such as three
            // Minus presses from 1 are counted one by one.
            QCoreApplication::processEvents();
        }
    });
    EXPECT_EQ(result, c.result);
    // The value exec returns and the dialog's stored ModalResult must agree.
    EXPECT_EQ(pad.ModalResult(), c.result);
    EXPECT_EQ(pad.GetValue(), c.value);
}

// gtest parameter names may hold only letters, digits and underscores, so every other character of
// the case name becomes '_'.
INSTANTIATE_TEST_SUITE_P(Keys, NumPad, ::testing::ValuesIn(PadCases),
                         [](const ::testing::TestParamInfo<PadCase> &info) {
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// SetValue clamps, so -5 reads as 0 and 12345678 reads as MaxValue. The field drops everything but
// digits, so "4a-2.5" ends as 425, and an empty field reads as 0. No pad button takes focus, so
// clicking a key leaves the typing focus in the field.
TEST_F(Dialogs, NumPadFieldTakesDigitsOnlyAndReadsEmptyAsZero)
{
    TNumPadForm pad(&main);
    auto *edit = pad.findChild<QLineEdit *>(QStringLiteral("NumPadEdit"));
    pad.SetValue(-5);
    EXPECT_EQ(pad.GetValue(), 0);
    pad.SetValue(12345678);
    EXPECT_EQ(pad.GetValue(), TNumPadForm::MaxValue);
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("4a-2.5"));
    EXPECT_EQ(edit->text(), QStringLiteral("425"));
    edit->clear();
    EXPECT_EQ(pad.GetValue(), 0);
    for (QPushButton *key : pad.findChildren<QPushButton *>())
        EXPECT_EQ(key->focusPolicy(), Qt::NoFocus) << key->objectName().toStdString();
}

// ---- training mode ----

TEST_F(Dialogs, TrainingModeGivesTheTagOfEachButton)
{
    // A button's tag is its index in ButtonNames. Clicking any of the five closes the form with 1,
    // and Mode gives that index.
    const QStringList names = TTrainingModeForm::ButtonNames();
    ASSERT_EQ(names.size(), 5);
    for (int tag = 0; tag < names.size(); ++tag) {
        // A fresh form for each button, since the previous one has already closed.
        TTrainingModeForm form;
        const int result = RunModal(form, [&] {
            QTest::mouseClick(form.findChild<QPushButton *>(names[tag]), Qt::LeftButton);
        });
        EXPECT_EQ(result, 1) << names[tag].toStdString();
        EXPECT_EQ(form.Mode(), tag) << names[tag].toStdString();
    }
}

TEST_F(Dialogs, TrainingModeEscapeGivesTwoAndNoMode)
{
    TTrainingModeForm form;
    EXPECT_EQ(RunModal(form, [&] { QTest::keyClick(&form, Qt::Key_Escape); }), 2);
    // Cancelling with Escape gives result 2 and Mode -1, meaning no mode was picked.
    EXPECT_EQ(form.Mode(), -1);
}

// ---- PWC questionnaire ----

TEST_F(Dialogs, QuestionnaireClosesOnlyThroughContinue)
{
    // Escape and close() must both be ignored, leaving the form visible with no result. Only the
    // Continue button ends it, with 1. The eight number labels then read "1." through "8.".
    TPWCApplicabilityForm form;
    bool openAfterEscapeAndClose = false;
    const int result = RunModal(form, [&] {
        QTest::keyClick(&form, Qt::Key_Escape);
        form.close();
        QCoreApplication::processEvents();
        // This is read before Continue is clicked, while Escape and close() could only have left
        // the form open.
        openAfterEscapeAndClose = form.isVisible() && form.ModalResult() == 0;
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("ContinueButton")), Qt::LeftButton);
    });
    EXPECT_TRUE(openAfterEscapeAndClose);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(form.findChild<QPushButton *>(QStringLiteral("ContinueButton"))->text(), QStringLiteral("Continue"));
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("NumberLabel%1").arg(i))->text(),
                  QStringLiteral("%1.").arg(i));
}

// ---- texts ----

struct FormTexts
{
    const char *context;
    QStringList keys;
    std::function<std::unique_ptr<QWidget>(const TextCtrl &)> make;
};

// For each form, its key list names the controls it translates. Each key must have non-empty text
// in the context of English.xml, a child widget of that name, and that text shown as label text,
// button text or group title. A widget of any other kind leaves shown empty, so the comparison
// fails.
TEST(DialogTexts, EveryKeyTheFormsLookUpIsInTheLanguageFileAndShown)
{
    TextCtrl texts;
    ASSERT_TRUE(texts.LoadFile(QStringLiteral("Languages/English.xml")));
    const FormTexts forms[] = {
        {"TrainingModeForm", TTrainingModeForm::ButtonNames(),
         [](const TextCtrl &t) { return std::make_unique<TTrainingModeForm>(nullptr, t); }},
        {"PWCApplicabilityForm", TPWCApplicabilityForm::TranslatedNames(),
         [](const TextCtrl &t) { return std::make_unique<TPWCApplicabilityForm>(nullptr, t); }},
    };
    for (const FormTexts &form : forms) {
        const std::unique_ptr<QWidget> widget = form.make(texts);
        for (const QString &key : form.keys) {
            SCOPED_TRACE(std::string(form.context) + "/" + key.toStdString());
            const QString text = texts.GetText(QLatin1String(form.context), key);
            EXPECT_FALSE(text.isEmpty());
            QWidget *control = widget->findChild<QWidget *>(key);
            ASSERT_NE(control, nullptr);
            QString shown;
            if (auto *label = qobject_cast<QLabel *>(control))
                shown = label->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(control))
                shown = button->text();
            else if (auto *group = qobject_cast<QGroupBox *>(control))
                shown = group->title();
            EXPECT_EQ(shown, text);
        }
    }
}

TEST(DialogTexts, TheQuestionnaireIsSpelledRight)
{
    QFile file(QStringLiteral("Languages/English.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString all = QString::fromUtf8(file.readAll());
    // None of these spellings may appear anywhere in the language file.
    for (const char *typo : {"fysically", "desease", "difficulities", "chestpain", "Has your parents"})
        EXPECT_FALSE(all.contains(QLatin1String(typo))) << typo;
}

// With an empty TextCtrl nothing is looked up, and the forms show their built-in captions.
TEST(DialogTexts, WithoutTextsTheFormsKeepTheirOwnCaptions)
{
    const TextCtrl none;
    TTrainingModeForm mode(nullptr, none);
    EXPECT_EQ(mode.findChild<QPushButton *>(QStringLiteral("HeartRateSpeedButton"))->text(),
              QStringLiteral("Heart Rate"));
    TPWCApplicabilityForm pwc(nullptr, none);
    EXPECT_EQ(pwc.findChild<QGroupBox *>(QStringLiteral("SafetyGroupBox"))->title(),
              QStringLiteral("Safety Precautions"));
}

// SetStoredText switches the label to plain text, so tags and entities in stored data are shown
// literally rather than rendered. A null label is tolerated.
TEST(StoredTextTest, MarkupInStoredDataIsShownAsItStands)
{
    QLabel label;
    SetStoredText(&label, QStringLiteral("<b>Anna</b> &amp; <i>Bo</i>"));
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text(), QStringLiteral("<b>Anna</b> &amp; <i>Bo</i>"));
    SetStoredText(nullptr, QStringLiteral("x")); // no label, no crash
}

// A fixed font and width make the eliding independent of the platform's default font. A short text
// is shown whole. A long one is shown with an ellipsis (U+2026) between its kept start and end,
// and it fits the contents width. text() still holds the full string.
TEST(ElidedLabelTest, ALongStoredTextKeepsItsStartAndEndInView)
{
    TElidedLabel label;
    label.setFont(QFont(QStringLiteral("DejaVu Sans"), 20));
    label.resize(300, 40);
    const QString shortText = QStringLiteral("Berg Bo - Manual");
    SetStoredText(&label, shortText);
    EXPECT_EQ(label.ShownText(), shortText);

    const QString longText = QStringLiteral("<b>Lindqvist-Andersson</b> Maria-Christina Eleonora - Manual");
    SetStoredText(&label, longText);
    const QString shown = label.ShownText();
    EXPECT_EQ(label.text(), longText); // the label keeps the whole text
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("<b>"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Manual"))) << shown.toStdString();
    EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), label.contentsRect().width());
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

} // namespace
