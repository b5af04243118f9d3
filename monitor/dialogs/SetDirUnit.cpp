// SetDirUnit.cpp - TfrmSetDir, the save-location chooser.
#include "SetDirUnit.h"

#include "Prompter.h"
#include "UiTexts.h"
#include "Win.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QStorageInfo>
#include <QVBoxLayout>

namespace halmon {
namespace {

// Byte counts with thousands separators and no decimals.
QString ByteText(double v) { return QLocale(QLocale::English).toString(v, 'f', 0); }

} // namespace

TfrmSetDir::TfrmSetDir(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetDir"));
    // The lambda returns the same pointer with its own type, so each widget can be created, named
    // and assigned in one line.
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    DriveComboBox1 = named(new QComboBox(this), "DriveComboBox1");
    DirectoryLabel = named(new QLabel(this), "DirectoryLabel");
    DirectoryListBox1 = named(new QListWidget(this), "DirectoryListBox1");
    FileListBox1 = named(new QListWidget(this), "FileListBox1");
    FilterComboBox1 = named(new QComboBox(this), "FilterComboBox1");
    FNameEdit = named(new QLineEdit(this), "FNameEdit");
    Label7 = named(new QLabel(this), "Label7");
    Label8 = named(new QLabel(this), "Label8");
    Label6 = named(new QLabel(this), "Label6");
    Label1 = named(new QLabel(this), "Label1");
    Label2 = named(new QLabel(this), "Label2");
    Label3 = named(new QLabel(this), "Label3");
    Label4 = named(new QLabel(this), "Label4");
    Label5 = named(new QLabel(this), "Label5");
    OKBtn = named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    CancelBtn = named(new QPushButton(UiTextOf(UiText::CancelButton), this), "CancelBtn");
    OKBtn->setDefault(true);
    for (QLabel *l : {Label3, Label4, Label5})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *top = new QVBoxLayout(this);
    auto *name = new QHBoxLayout;
    name->addWidget(Label7);
    name->addWidget(FNameEdit, 1);
    top->addLayout(name);
    top->addWidget(Label8);
    auto *lists = new QGridLayout;
    lists->addWidget(DirectoryLabel, 0, 0);
    lists->addWidget(DirectoryListBox1, 1, 0);
    lists->addWidget(DriveComboBox1, 2, 0);
    lists->addWidget(FileListBox1, 1, 1);
    lists->addWidget(FilterComboBox1, 2, 1);
    top->addLayout(lists, 1);
    auto *numbers = new QGridLayout;
    int row = 0;
    // Each row pairs a caption with its value label and a "byte" unit: Label6 with Label3 for
    // capacity, Label1 with Label4 for used space and Label2 with Label5 for free space.
    for (auto [caption, value] : {std::pair{Label6, Label3}, std::pair{Label1, Label4}, std::pair{Label2, Label5}}) {
        numbers->addWidget(caption, row, 0);
        numbers->addWidget(value, row, 1);
        numbers->addWidget(new QLabel(QStringLiteral("byte"), this), row, 2);
        ++row;
    }
    numbers->setColumnStretch(1, 1);
    top->addLayout(numbers);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    top->addLayout(buttons);
    resize(420, 360);
    // The texts are applied here and again by the caller once the language file has been read.
    ApplyUiTexts();

    // SetFilter also calls FillFileList, but CurrentDir is still empty at this point, so the file
    // list stays empty until FormShow opens a folder.
    SetFilter(QStringLiteral("All file (*.*)|*.*"));
    // `activated` fires only when the user picks an entry, so FormShow's own setCurrentIndex does
    // not trigger the drive check or its message.
    connect(DriveComboBox1, &QComboBox::activated, this, [this] { DriveComboBox1Change(); });
    connect(DirectoryListBox1, &QListWidget::itemDoubleClicked, this, [this] { DirectoryListBox1DblClick(); });
    connect(FileListBox1, &QListWidget::itemClicked, this, [this] { FileListBox1Click(); });
    connect(FilterComboBox1, &QComboBox::activated, this, [this] { FillFileList(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
}

void TfrmSetDir::ApplyUiTexts()
{
    setWindowTitle(UiTextOf(UiText::SetDirTitle));
    Label7->setText(UiTextOf(UiText::SetDirFile));
    Label6->setText(UiTextOf(UiText::SetDirCapacity));
    Label1->setText(UiTextOf(UiText::SetDirUsed));
    Label2->setText(UiTextOf(UiText::SetDirFree));
    CancelBtn->setText(UiTextOf(UiText::CancelButton));
}

void TfrmSetDir::showEvent(QShowEvent *event)
{
    // Unlike the other dialogs, the base show runs first. FormShow then rescans the volumes and
    // reopens the folder on every show.
    QDialog::showEvent(event);
    FormShow();
}

void TfrmSetDir::SetFilter(const QString &filter)
{
    FilterComboBox1->clear();
    const QStringList parts = filter.split(QLatin1Char('|'));
    // The text is split into description and pattern pairs. "Text (*.txt)|*.txt|All|*.*" yields
    // two items, and a trailing description without a pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        FilterComboBox1->addItem(parts[i], parts[i + 1]);
    // An empty or pattern-less filter text still leaves one entry, which lists every file.
    if (FilterComboBox1->count() == 0)
        FilterComboBox1->addItem(QStringLiteral("All file (*.*)"), QStringLiteral("*"));
    FillFileList();
}

bool TfrmSetDir::SetDirectory(const QString &dir)
{
    const QFileInfo info(dir);
    // An empty text, a missing path or a path to a file is refused before CurrentDir changes.
    if (dir.isEmpty() || !info.isDir())
        return false;
    // The folder is stored absolute and cleaned, so "/data/../tmp/" becomes "/tmp".
    CurrentDir = QDir::cleanPath(info.absoluteFilePath());
    DirectoryLabel->setText(CurrentDir);
    DirectoryListBox1->clear();
    // ".." is offered everywhere except at a volume root.
    if (!QDir(CurrentDir).isRoot())
        DirectoryListBox1->addItem(QStringLiteral(".."));
    DirectoryListBox1->addItems(QDir(CurrentDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
    FillFileList();
    return true;
}

void TfrmSetDir::FillFileList()
{
    FileListBox1->clear();
    if (CurrentDir.isEmpty())
        return;
    QString pattern = FilterComboBox1->currentData().toString();
    // "*.*" of the design's filters means every file, with or without an extension.
    QStringList patterns;
    for (const QString &p : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        patterns << (p.trimmed() == QStringLiteral("*.*") ? QStringLiteral("*") : p.trimmed());
    QDir d(CurrentDir);
    d.setNameFilters(patterns);
    // Files are sorted by name without regard to case.
    FileListBox1->addItems(d.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}

void TfrmSetDir::FormShow()
{
    DriveComboBox1->clear();
    // Only volumes that are valid and ready are listed.
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady())
            DriveComboBox1->addItem(v.rootPath());
    // If InitialDir is empty or is not a folder, the chooser opens on the process's current
    // folder.
    if (!SetDirectory(InitialDir))
        SetDirectory(QDir::currentPath());
    // The volume holding CurrentDir is selected in the combo. If it is not listed, the combo stays
    // on its first entry.
    const int drive = DriveComboBox1->findText(QStorageInfo(CurrentDir).rootPath());
    if (drive >= 0)
        DriveComboBox1->setCurrentIndex(drive);
    // Each show starts with no file chosen and an empty name. The name field and its caption are
    // visible only when FileMode is 1.
    FileChosen = 0;
    FNameEdit->clear();
    FNameEdit->setVisible(FileMode == 1);
    Label7->setVisible(FileMode == 1);
}

void TfrmSetDir::DriveComboBox1Change()
{
    const QString root = DriveComboBox1->currentText();
    double freeBytes = 0;
    // The folder jumps to the volume root only when the volume can be read. Otherwise the message
    // appears and the lists stay where they were.
    if (ShowDriveInfo(root, freeBytes))
        SetDirectory(root);
}

void TfrmSetDir::DirectoryListBox1DblClick()
{
    QListWidgetItem *item = DirectoryListBox1->currentItem();
    if (!item)
        return;
    // ".." moves to the parent folder, so "/home/user" becomes "/home". Any other entry opens that
    // subfolder.
    SetDirectory(item->text() == QStringLiteral("..") ? QFileInfo(CurrentDir).path()
                                                       : QDir(CurrentDir).filePath(item->text()));
}

void TfrmSetDir::FileListBox1Click()
{
    QListWidgetItem *item = FileListBox1->currentItem();
    if (!item)
        return;
    FileChosen = 1;
    (FileMode == 1 ? static_cast<void>(FNameEdit->setText(item->text())) : Label8->setText(item->text()));
}

void TfrmSetDir::OKBtnClick()
{
    // The chosen folder becomes InitialDir, so the next show opens on it. FileChosen keeps
    // whatever the clicks set.
    InitialDir = CurrentDir;
    Closed = 1;
    Accepted = 1;
    accept();
}

void TfrmSetDir::CancelBtnClick()
{
    Closed = 1;
    // Cancel clears FileChosen, so a file clicked before cancelling does not count.
    FileChosen = 0;
    Accepted = 0;
    reject();
}

void TfrmSetDir::ShowNumbers(double total, double freeBytes)
{
    Label3->setText(ByteText(total));
    // Used space is total minus free. A total of 500000 with 120000 free shows "380,000" as used.
    Label4->setText(ByteText(total - freeBytes));
    Label5->setText(ByteText(freeBytes));
}

bool TfrmSetDir::ShowDriveInfo(const QString &root, double &freeBytes)
{
    const QStorageInfo volume(root);
    // The check covers an empty root as well as a volume that is invalid or not ready.
    if (root.isEmpty() || !volume.isValid() || !volume.isReady()) {
        win::CurrentPrompter().MessageBox(win::MsgIcon::None, QString(),
                                          QStringLiteral("Information on the drive cannot be acquired."), win::BtnOk);
        return false;
    }
    const QByteArray type = volume.fileSystemType();
    // For the iso9660 and udf file system types a beep sounds, but the numbers are still shown and
    // true is returned.
    if (type == "iso9660" || type == "udf")
        win::MessageBeep(0);
    // bytesFree counts all free space on the volume, including space the current user may not be
    // able to use.
    freeBytes = double(volume.bytesFree());
    ShowNumbers(double(volume.bytesTotal()), freeBytes);
    return true;
}

bool TfrmSetDir::CheckDiskFree(const QString &path, int64_t bytes)
{
    const int64_t freeBytes = win::FreeDiskSpace(path);
    // A negative count from FreeDiskSpace means the space could not be read.
    if (freeBytes < 0)
        return true;
    // The path may name a file or folder that does not exist yet, so the volume is looked up at
    // its nearest existing folder.
    const QStorageInfo volume(win::NearestExistingFolder(path));
    if (volume.isValid())
        ShowNumbers(double(volume.bytesTotal()), double(volume.bytesFree()));
    // An equal amount passes: 1000 bytes needed with 1000 free returns true.
    return freeBytes >= bytes;
}

} // namespace halmon
