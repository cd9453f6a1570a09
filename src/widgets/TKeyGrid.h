#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QPushButton;

// An on-screen keyboard (standard layout: digits, letters, the usual punctuation, Shift,
// Backspace, Space, Enter). A key types into the focused control as the keyboard would
// (a key press and release); its keys never take the focus. Shift changes the next key
// only, like a phone keyboard.
class TKeyGrid : public QWidget
{
    Q_OBJECT

public:
    explicit TKeyGrid(QWidget *parent = nullptr);
    ~TKeyGrid() override;

    // Where the keys type; null (the default): the focused control.
    void SetTarget(QWidget *target);
    bool IsShifted() const { return m_shifted; }
    // The key of the given name ("KeyQ", "Key1", "KeyShift", "KeyBackspace", "KeySpace",
    // "KeyEnter", ...); null for none.
    QPushButton *Key(const QString &name) const;

private:
    struct KeyDef;
    void Press(const KeyDef &key);
    void SetShifted(bool on);

    QPointer<QWidget> m_target;
    bool m_shifted = false;
    QList<QPushButton *> m_characterKeys;
};
