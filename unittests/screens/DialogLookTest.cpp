// What the dialogs paint: one typeface, and captions that fit their buttons.
#include "support/CaptionsFit.h"
#include "support/PaintedTexts.h"

#include "core/TextCtrl.h"
#include "core/UiFonts.h"
#include "screens/TDirectorySelectionForm.h"
#include "screens/TEnterPasswordForm.h"
#include "screens/TPWCApplicabilityForm.h"
#include "screens/TResetCmdForm.h"
#include "screens/TTrainingModeForm.h"
#include "widgets/TNotificationForm.h"
#include "widgets/TNumPadForm.h"
#include "widgets/TPromptForm.h"

#include <QFontInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A dialog's name and a factory that builds it from the loaded texts. The caller takes ownership
// of the widget.
struct DialogCase
{
    const char *Name;
    std::function<QWidget *(const TextCtrl &)> Make;
};

// Each dialog is built already filled with text, so there is something painted to check.
const DialogCase Dialogs[] = {
    {"prompt",
     [](const TextCtrl &) {
         auto *prompt = new TPromptForm(nullptr, 2);
         prompt->ShowPrompt(QStringLiteral("Do you want to stop the test?"));
         return prompt;
     }},
    {"notification",
     [](const TextCtrl &) {
         auto *note = new TNotificationForm(nullptr);
         note->ShowNotification(QStringLiteral("The maximal heart rate must lie between 100 and 230 bpm."));
         return note;
     }},
    {"numpad",
     [](const TextCtrl &) {
         auto *pad = new TNumPadForm(nullptr);
         pad->HeaderLabel()->setText(QStringLiteral("Pedal rate"));
         pad->SetValue(60);
         return pad;
     }},
    {"trainingmode", [](const TextCtrl &texts) { return new TTrainingModeForm(nullptr, texts); }},
    {"pwcquestions", [](const TextCtrl &texts) { return new TPWCApplicabilityForm(nullptr, texts); }},
    {"controlmode", [](const TextCtrl &) { return new TResetCmdForm(nullptr, nullptr); }},
    {"password", [](const TextCtrl &) { return new TEnterPasswordForm(); }},
    {"browser", [](const TextCtrl &) { return new TDirectorySelectionForm(); }},
};

class DialogLook : public ::testing::TestWithParam<DialogCase>
{
protected:
    // English.xml is found relative to the working directory. Without it every case stops here.
    void SetUp() override { ASSERT_TRUE(m_texts.LoadFile(QStringLiteral("Languages/English.xml"))); }
    TextCtrl m_texts;
};

// Polishing the dialog and each child applies style and font before the painted texts are
// collected. QFontInfo gives the family actually resolved, so a font that falls back fails the
// comparison.
TEST_P(DialogLook, EveryTextIsInTheOneFamily)
{
    std::unique_ptr<QWidget> dialog(GetParam().Make(m_texts));
    dialog->ensurePolished();
    for (QWidget *child : dialog->findChildren<QWidget *>())
        child->ensurePolished();
    const auto texts = PaintedTexts::Of(*dialog);
    // An empty list would pass the loop below for a dialog that paints nothing.
    ASSERT_FALSE(texts.empty());
    for (const PaintedTexts::Text &text : texts)
        EXPECT_EQ(QFontInfo(text.Font).family(), UiFonts::Family()) << "\"" << text.String.toStdString() << "\"";
}

TEST_P(DialogLook, FacesShowNoShadowBand)
{
    std::unique_ptr<QWidget> dialog(GetParam().Make(m_texts));
    auto *face = dialog->findChild<QFrame *>(QStringLiteral("Panel1"));
    // Dialogs without a Panel1 face are skipped, not failed.
    if (face == nullptr)
        GTEST_SKIP() << "not a faded dialog";
    // Only the face shows (a window system shapes the window to it), in the middle of the
    // window; nothing black is set behind it.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        EXPECT_EQ(dialog->mask(), QRegion(face->geometry()));
    // A Manhattan distance of at most 1 pixel allows for rounding when the face and the window
    // differ in size by an odd amount.
    EXPECT_LE((face->geometry().center() - dialog->rect().center()).manhattanLength(), 1);
    EXPECT_EQ(dialog->findChild<QWidget *>(QStringLiteral("Panel2")), nullptr);
}

// Names each instance after its case, for example the prompt case under EveryTextIsInTheOneFamily.
INSTANTIATE_TEST_SUITE_P(Dialogs, DialogLook, ::testing::ValuesIn(Dialogs),
                         [](const ::testing::TestParamInfo<DialogCase> &info) { return std::string(info.param.Name); });

TEST(DialogCaptions, FitTheirButtonsBetweenWords)
{
    TextCtrl texts;
    ASSERT_TRUE(texts.LoadFile(QStringLiteral("Languages/English.xml")));
    TTrainingModeForm training(nullptr, texts);
    ExpectCaptionsFit(training);
    TResetCmdForm control(nullptr, nullptr);
    ExpectCaptionsFit(control);
    TEnterPasswordForm password;
    ExpectCaptionsFit(password);
}

// The rules of the caption's layout, on areas of a toggle's and a dialog button's size.
TEST(CaptionFit, OneLineThenWordsThenSmaller)
{
    const QFont font = UiFonts::Font(22, true);
    struct Case
    {
        const char *Caption;
        QSize Area;
        QStringList Lines;
        bool Smaller;
    };
    const QFontMetricsF metrics(font);
    // The exact width of the one-line caption at full size, from which the areas below are
    // derived.
    const int oneLine = static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("Power [Kpm/min]"))));
    // At exactly that width the caption fits at full size. At 8 px narrower the font shrinks but
    // stays on one line. At about half the width plus 20 it wraps at the space. "&" marks a
    // mnemonic and is dropped, and "&&" shows as a single "&".
    const Case cases[] = {
        {"Power [Kpm/min]", QSize(oneLine, 40), {QStringLiteral("Power [Kpm/min]")}, false},
        // A little too narrow: a little smaller, still on one line.
        {"Power [Kpm/min]", QSize(oneLine - 8, 40), {QStringLiteral("Power [Kpm/min]")}, true},
        // Far too narrow for one line: whole words on lines, never "[Kpm/" and "min]".
        {"Power [Kpm/min]", QSize(oneLine / 2 + 20, 100), {QStringLiteral("Power"), QStringLiteral("[Kpm/min]")}, false},
        {"&Abort", QSize(118, 54), {QStringLiteral("Abort")}, false},
        {"Fish && Chips", QSize(400, 40), {QStringLiteral("Fish & Chips")}, false},
    };
    for (const Case &c : cases) {
        const TCaptionButton::Fitted fitted = TCaptionButton::Fit(QString::fromLatin1(c.Caption), font, c.Area);
        EXPECT_TRUE(fitted.Fits) << c.Caption << " in " << c.Area.width();
        EXPECT_EQ(fitted.Lines, c.Lines) << c.Caption << " in " << c.Area.width();
        EXPECT_EQ(fitted.Font.pixelSize() < 22, c.Smaller) << c.Caption << " in " << c.Area.width();
        // The font never goes below three quarters of 22, which in integer arithmetic is 66 / 4 =
        // 16.
        EXPECT_GE(fitted.Font.pixelSize(), 22 * 3 / 4);
    }
    // A word too wide even at three quarters of the size does not fit; nothing breaks it.
    const TCaptionButton::Fitted tooWide = TCaptionButton::Fit(QStringLiteral("Herzfrequenzmessung"), font, QSize(60, 100));
    EXPECT_FALSE(tooWide.Fits);
    EXPECT_EQ(tooWide.Lines, QStringList{QStringLiteral("Herzfrequenzmessung")});
}

} // namespace
