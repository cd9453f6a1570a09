#pragma once

#include <QFont>
#include <QPushButton>
#include <QSize>
#include <QString>

// A push button whose caption always fits it: translated captions vary in length and a
// touch button must never cut its text nor run it to its edges. The caption breaks into
// centred lines between words only ("Power [Kpm/min]" never as "[Kpm/" and "min]"); where
// a word or the lines do not fit at the button's font, the text shrinks a little. Mnemonic
// markers ("&Save") keep their shortcut but are not underlined: nobody has a keyboard here.
// Drawn by the style, so a style sheet's colours for the pressed or checked state apply.
class TCaptionButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TCaptionButton(const QString &text = QString(), QWidget *parent = nullptr);

    struct Fitted
    {
        QFont Font;
        QStringList Lines;
        bool Fits = false; // false: even the smallest size is too large; the lines are at it
    };
    // The caption (without its mnemonic markers) laid out for an area: on one line at the
    // font's size or a little smaller (down to 85 %); else on lines broken between words, at
    // the font's size or smaller, down to three quarters of it.
    static Fitted Fit(const QString &caption, const QFont &font, const QSize &area);
    // What paintEvent lays the caption out in: the style's contents area less a margin.
    QSize CaptionArea() const;
    Fitted FittedCaption() const { return Fit(text(), font(), CaptionArea()); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
