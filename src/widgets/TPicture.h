#pragma once

#include <QLabel>

// A registry picture (see Pictures) filling the label; drawn again at the new size
// whenever the label is resized.
class TPicture : public QLabel
{
    Q_OBJECT

public:
    explicit TPicture(QWidget *parent = nullptr);
    TPicture(const QString &pictureName, QWidget *parent);

    void LoadPicture(const QString &name);
    const QString &PictureName() const { return m_pictureName; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Render();

    QString m_pictureName;
};
