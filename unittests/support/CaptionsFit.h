/*
 * Checks every visible caption button under a widget against what it actually paints. Each painted
 * text run must sit inside the button, narrowed by the margin on the left and right only, and
 * within its height. Read in paint order, the words of all runs together must be exactly the
 * caption's words.
 */
#pragma once

#include "support/PaintedTexts.h"

#include "widgets/TCaptionButton.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

// Every visible caption button under the widget, as painted: each line keeps clear of the
// button's edges and holds whole words of the caption, which all show.
inline void ExpectCaptionsFit(QWidget &root, int margin = 4)
{
    static const QRegularExpression Space(QStringLiteral("\\s+"));
    const auto buttons = root.findChildren<TCaptionButton *>();
    // A widget with no caption buttons fails outright, so a wrong root cannot pass by checking
    // nothing.
    ASSERT_FALSE(buttons.isEmpty());
    for (TCaptionButton *button : buttons) {
        if (!button->isVisibleTo(&root))
            continue;
        QString caption = button->text();
        // Removes each & not followed by another, so mnemonic markers vanish and a doubled &&
        // leaves a single &, as the button shows it.
        caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        const QStringList words = caption.split(Space, Qt::SkipEmptyParts);
        const auto texts = PaintedTexts::Of(*button);
        QStringList shown;
        for (const PaintedTexts::Text &text : texts) {
            const QRectF inside = QRectF(button->rect()).adjusted(margin, 0, -margin, 0);
            EXPECT_GE(text.Rect.left(), inside.left()) << button->objectName().toStdString() << ": "
                                                        << text.String.toStdString();
            EXPECT_LE(text.Rect.right(), inside.right()) << button->objectName().toStdString() << ": "
                                                          << text.String.toStdString();
            EXPECT_GE(text.Rect.top(), 0) << button->objectName().toStdString();
            EXPECT_LE(text.Rect.bottom(), button->height()) << button->objectName().toStdString();
            for (const QString &word : text.String.split(Space, Qt::SkipEmptyParts)) {
                EXPECT_TRUE(words.contains(word)) << button->objectName().toStdString() << ": \""
                                                  << word.toStdString() << "\" is no word of \""
                                                  << caption.toStdString() << "\"";
                shown << word;
            }
        }
        // This compares lists, not sets, so a word that is dropped, repeated or out of order
        // fails: a caption "Save file" painted as "Save" and then "Save file" gives three shown
        // words against two.
        EXPECT_EQ(shown, words) << button->objectName().toStdString();
    }
}
