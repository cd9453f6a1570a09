/*
 * Tests TranslateControl, which takes a widget's object name as the key within a context and sets
 * the caption that fits the widget's kind. A second test covers how it behaves after a failed
 * load. Widgets are created as children of a form, so the form deletes them.
 */
#include "core/TextCtrl.h"

#include "support/TempDir.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QString WriteLanguageFile(const TempDir &dir)
{
    // The one context, TestForm, holds a key for each widget name, including one for the form
    // itself.
    const QString path = dir.File(QStringLiteral("lang.xml"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<TorvanQX9Translation>\n"
               "<Control name=\"TestForm\">\n"
               "  <TestForm>Test window</TestForm>\n"
               "  <HeartLabel>Heart rate</HeartLabel>\n"
               "  <StartButton>Start</StartButton>\n"
               "  <SoundBox>Sounds</SoundBox>\n"
               "  <UnitsGroup>Units</UnitsGroup>\n"
               "</Control>\n"
               "</TorvanQX9Translation>\n");
    return path;
}

template <typename T>
T *Named(QWidget *parent, const char *name)
{
    // The parent takes ownership, so the test never deletes these widgets.
    auto *w = new T(parent);
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

} // namespace

TEST(TextCtrlUi, TranslateControlSetsEachKindOfCaption)
{
    TempDir dir;
    TextCtrl texts;
    ASSERT_TRUE(texts.LoadFile(WriteLanguageFile(dir)));

    QWidget form;
    form.setObjectName(QStringLiteral("TestForm"));
    auto *label = Named<QLabel>(&form, "HeartLabel");
    auto *button = Named<QPushButton>(&form, "StartButton");
    auto *check = Named<QCheckBox>(&form, "SoundBox");
    auto *group = Named<QGroupBox>(&form, "UnitsGroup");
    auto *stray = Named<QLabel>(&form, "NotInFile");
    stray->setText(QStringLiteral("old"));

    // TestForm_2 is cut at '_' to TestForm. The plain form gets its window title; labels, buttons
    // and check boxes get their text; the group box gets its title. A key the file lacks sets an
    // empty caption.
    for (QWidget *w : std::initializer_list<QWidget *>{&form, label, button, check, group, stray})
        texts.TranslateControl(QStringLiteral("TestForm_2"), w);
    // A null widget is accepted and changes nothing.
    texts.TranslateControl(QStringLiteral("TestForm"), nullptr);

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Test window"));
    EXPECT_EQ(label->text(), QStringLiteral("Heart rate"));
    EXPECT_EQ(button->text(), QStringLiteral("Start"));
    EXPECT_EQ(check->text(), QStringLiteral("Sounds"));
    EXPECT_EQ(group->title(), QStringLiteral("Units"));
    EXPECT_EQ(stray->text(), QString()) << "a key the file lacks blanks the control";

    // An unknown context throws, just as in GetText.
    EXPECT_THROW(texts.TranslateControl(QStringLiteral("OtherForm"), label), TextCtrl::EContextNotFound);
}

TEST(TextCtrlUi, FailedLoadLeavesCaptionsAlone)
{
    TempDir dir;
    TextCtrl texts;
    ASSERT_TRUE(texts.LoadFile(WriteLanguageFile(dir)));
    // After a failed load, TranslateControl leaves captions as built and does not throw, even for
    // an unknown context.
    EXPECT_FALSE(texts.LoadFile(dir.File(QStringLiteral("gone.xml"))));

    QLabel label;
    label.setObjectName(QStringLiteral("HeartLabel"));
    label.setText(QStringLiteral("as built"));
    texts.TranslateControl(QStringLiteral("TestForm"), &label);
    texts.TranslateControl(QStringLiteral("NoSuchForm"), &label);
    EXPECT_EQ(label.text(), QStringLiteral("as built"));
}
