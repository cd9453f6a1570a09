#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// A touch browser for a database file: the mounted volumes stand for drives; the list
// shows the folders of the folder shown (with "..", hidden ones left out) and then its
// "*.s3db" files in any letter case. A double tap on a folder opens it, on a file
// chooses it and closes with 1; CANCEL (also Escape) closes with 2. It never changes
// the process's current folder. No fade.
class TDirectorySelectionForm : public QDialog
{
    Q_OBJECT

public:
    enum Result { ResultOk = 1, ResultCancel = 2 };
    enum Image { ImageFolder = 0, ImageDatabase = 1 };

    explicit TDirectorySelectionForm(QWidget *owner = nullptr);
    ~TDirectorySelectionForm() override;

    const QString &Folder() const { return m_folder; }
    // Shows another folder (the drive list stays as it is).
    void SetFolder(const QString &folder);
    // Empty until a file has been chosen.
    const QString &ChosenFile() const { return m_chosenFile; }

    void DriveComboBoxChange();
    void DirectoryListViewDblClick(int row);
    void CancelBitBtnClick();

    void reject() override;

    QLabel *DriveLabel = nullptr;
    QComboBox *DriveComboBox = nullptr;
    QPushButton *CancelBitBtn = nullptr;
    QTableWidget *DirectoryListView = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void RebuildList();
    void AddEntry(const QString &name, Image image);

    QLabel *m_folderLabel = nullptr;
    QString m_folder;
    QString m_chosenFile;
};
