/*
 * A frameless modal browser for picking a database file. It has a combo of mounted volumes, a
 * label with the current folder, a one-column list and a cancel button. Choosing a drive, or
 * double-clicking a folder, goes through SetFolder, which cleans the path and rebuilds the list.
 * Each list item stores its kind in its user-role data. Double-clicking a database entry keeps its
 * full path and ends the dialog with ResultOk; the button and reject both end it with
 * ResultCancel.
 */
#include "screens/TDirectorySelectionForm.h"

#include "core/UiFonts.h"
#include "core/WidgetPlacement.h"
#include "widgets/Pictures.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStorageInfo>
#include <QIcon>
#include <QTableWidget>

#include <algorithm>

namespace {

// The rules are keyed on the object names set in the constructor, so renaming a widget drops its
// look.
const char kStyle[] = R"(
QDialog#DirectorySelectionForm { background: #D6E3F4; border: 2px solid #1F4E8C; }
QLabel#DriveLabel { font-size: 22px; color: #10243F; }
QComboBox#DriveComboBox { font-size: 20px; background: white;
    border: 2px solid #1F4E8C; border-radius: 6px; padding: 2px 8px; }
QComboBox::drop-down { width: 44px; border-left: 2px solid #1F4E8C; }
QComboBox::down-arrow { image: url(:/pictures/dropdown_arrow.svg); width: 20px; height: 12px; }
QLabel#FolderLabel { font-size: 16px; color: #10243F; }
QComboBox QAbstractItemView { font-size: 20px; }
QTableWidget#DirectoryListView { font-size: 20px; background: white;
    gridline-color: #B8C8DE; selection-background-color: #1F4E8C; }
QHeaderView::section { font-size: 18px; background: #E8EFF9; padding: 4px; }
QPushButton#CancelBitBtn { font-size: 24px; font-weight: bold; color: #10243F;
    background: #F4F8FD; border: 2px solid #1F4E8C; border-radius: 8px; }
QPushButton#CancelBitBtn:pressed { background: #A9C2E6; }
)";

// "/" first, then the other volumes by path; pseudo file systems have no files to choose.
QStringList Drives()
{
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        // Keeps only volumes that are valid and ready and whose root is a directory.
        if (volume.isValid() && volume.isReady() && QFileInfo(volume.rootPath()).isDir())
            roots.append(volume.rootPath());
    }
    roots.removeDuplicates();
    // If exactly one of the two is "/", it sorts first; otherwise plain string order applies. So
    // {"/mnt/usb", "/", "/boot"} becomes "/", "/boot", "/mnt/usb".
    std::sort(roots.begin(), roots.end(), [](const QString &a, const QString &b) {
        if ((a == QLatin1String("/")) != (b == QLatin1String("/")))
            return a == QLatin1String("/");
        return a < b;
    });
    return roots;
}

QString Join(const QString &folder, const QString &name)
{
    // No doubled slash at the root: Join("/", "data") gives "/data" and Join("/home", "x") gives
    // "/home/x".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

TDirectorySelectionForm::TDirectorySelectionForm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("DirectorySelectionForm"));
    setModal(true);
    setFixedSize(464, 553);
    // The style sheet gives sizes only: the family is the program's one.
    setFont(UiFonts::Tahoma(16));
    setStyleSheet(QString::fromLatin1(kStyle));

    DriveLabel = new QLabel(QStringLiteral("Drive"), this);
    DriveLabel->setObjectName(QStringLiteral("DriveLabel"));
    DriveLabel->setGeometry(12, 12, 80, 48);
    DriveComboBox = new QComboBox(this);
    DriveComboBox->setObjectName(QStringLiteral("DriveComboBox"));
    DriveComboBox->setGeometry(92, 12, 360, 48);

    // Where the list is; the drive list alone does not tell.
    m_folderLabel = new QLabel(this);
    m_folderLabel->setObjectName(QStringLiteral("FolderLabel"));
    m_folderLabel->setGeometry(12, 66, 440, 26);
    m_folderLabel->setTextFormat(Qt::PlainText);

    // Starts with no rows; RebuildList appends one row per entry.
    DirectoryListView = new QTableWidget(0, 1, this);
    DirectoryListView->setObjectName(QStringLiteral("DirectoryListView"));
    DirectoryListView->setGeometry(12, 96, 440, 361);
    DirectoryListView->setHorizontalHeaderLabels({QStringLiteral("Name")});
    DirectoryListView->horizontalHeader()->setStretchLastSection(true);
    DirectoryListView->verticalHeader()->hide();
    DirectoryListView->verticalHeader()->setDefaultSectionSize(44);
    DirectoryListView->setShowGrid(true);
    DirectoryListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    DirectoryListView->setSelectionMode(QAbstractItemView::SingleSelection);
    DirectoryListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DirectoryListView->setIconSize(QSize(28, 28));
    // Long names keep their beginning and end.
    DirectoryListView->setTextElideMode(Qt::ElideMiddle);

    CancelBitBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));
    CancelBitBtn->setGeometry(152, 469, 160, 72);
    CancelBitBtn->setFocusPolicy(Qt::NoFocus);

    connect(CancelBitBtn, &QPushButton::clicked, this, &TDirectorySelectionForm::CancelBitBtnClick);
    // Only a double click acts; a single click just selects.
    connect(DirectoryListView, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { DirectoryListViewDblClick(row); });

    // The browser starts where the program is; drives are the mounted volumes.
    m_folder = QDir::currentPath();
    // The items are added before the signal is connected, so filling the combo does not switch
    // folders. setCurrentIndex(0) changes nothing and emits nothing, hence the direct call. The
    // list then starts at the first drive, replacing the current path. With no drives, m_folder
    // keeps the current path.
    DriveComboBox->addItems(Drives());
    connect(DriveComboBox, &QComboBox::currentIndexChanged, this, &TDirectorySelectionForm::DriveComboBoxChange);
    if (DriveComboBox->count() > 0) {
        DriveComboBox->setCurrentIndex(0);
        DriveComboBoxChange();
    }
}

TDirectorySelectionForm::~TDirectorySelectionForm() = default;

void TDirectorySelectionForm::SetFolder(const QString &folder)
{
    // cleanPath removes "." and "..", as well as repeated separators: "/home/x/../y" becomes
    // "/home/y".
    m_folder = QDir::cleanPath(folder);
    RebuildList();
}

void TDirectorySelectionForm::DriveComboBoxChange()
{
    // The index is -1 only when the combo is empty.
    if (DriveComboBox->currentIndex() < 0)
        return;
    SetFolder(DriveComboBox->currentText());
}

void TDirectorySelectionForm::AddEntry(const QString &name, Image image)
{
    const int row = DirectoryListView->rowCount();
    DirectoryListView->insertRow(row);
    auto *item = new QTableWidgetItem(name);
    // The kind is stored as an int, which DirectoryListViewDblClick compares against
    // ImageDatabase.
    item->setData(Qt::UserRole, int(image));
    item->setIcon(QIcon(Pictures::Get(image == ImageFolder ? QStringLiteral("PNG_FOLDER_ICON")
                                                           : QStringLiteral("PNG_DATABASE_ICON"),
                                      DirectoryListView->iconSize())));
    DirectoryListView->setItem(row, 0, item);
}

void TDirectorySelectionForm::RebuildList()
{
    // Old rows are dropped before anything is listed, so no entry is left from the previous
    // folder.
    DirectoryListView->setRowCount(0);
    // Elided on the left, so the deepest part of a long path stays visible.
    m_folderLabel->setText(m_folderLabel->fontMetrics().elidedText(QDir::toNativeSeparators(m_folder), Qt::ElideLeft,
                                                                   m_folderLabel->width()));
    // Only the parent entry is listed among the hidden ones, also where the folder cannot
    // be read, so there is always a way back.
    AddEntry(QStringLiteral(".."), ImageFolder);
    const QDir dir(m_folder);
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    // Folders come first and files after, each sorted by name without regard to case.
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, order))
        AddEntry(name, ImageFolder);
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files, order)) {
        // Only files with the s3db suffix are listed, in any case, so "DATA.S3DB" counts too.
        if (file.suffix().compare(QLatin1String("s3db"), Qt::CaseInsensitive) == 0)
            AddEntry(file.fileName(), ImageDatabase);
    }
}

void TDirectorySelectionForm::DirectoryListViewDblClick(int row)
{
    const QTableWidgetItem *item = DirectoryListView->item(row, 0);
    // Guards against a row with no item.
    if (!item)
        return;
    const QString name = item->text();
    if (item->data(Qt::UserRole).toInt() == ImageDatabase) {
        m_chosenFile = Join(m_folder, name);
        done(ResultOk);
        return;
    }
    if (name == QLatin1String("..")) {
        QDir parent(m_folder);
        // At the root cdUp fails, and the list is rebuilt for the same folder.
        SetFolder(parent.cdUp() ? parent.path() : m_folder);
    } else {
        SetFolder(Join(m_folder, name));
    }
}

void TDirectorySelectionForm::CancelBitBtnClick()
{
    done(ResultCancel);
}

void TDirectorySelectionForm::reject()
{
    // Overridden so that Escape ends with the same ResultCancel code as the button.
    done(ResultCancel);
}

void TDirectorySelectionForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on each programmatic show; shows from the window system leave the position alone.
    if (!event->spontaneous())
        CentreOnScreen(this);
}
