#pragma once

#include <QLabel>

// A picture that acts as a button: press, release and a click when the release
// happens over it. A touch on it arrives as the mouse events Qt makes of it.
class TImageButton : public QLabel
{
    Q_OBJECT

public:
    explicit TImageButton(QWidget *parent = nullptr);

    // Shows the named dialog picture (see DialogImages) and remembers its name.
    void LoadPicture(const QString &name);
    const QString &PictureName() const { return m_pictureName; }

signals:
    void MouseDown();
    void MouseUp();
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_pictureName;
    bool m_pressed = false;
};
