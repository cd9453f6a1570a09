#pragma once

#include <QLabel>

// A one-line label for stored text that may be longer than its place: what does not fit
// is left out in the middle ("…"), so both the start (a person's name) and the end (the
// protocol) stay in view instead of the text being cut off at the edge. text() stays
// whole; the text is always plain.
class TElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TElidedLabel(QWidget *parent = nullptr);

    // The text as drawn at the label's present width.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
