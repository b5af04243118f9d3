// SetDirUnit.h - TfrmSetDir, the save-location chooser: volume, folder, file and filter lists and
// the total, used and free bytes of the volume. It is shown only by the path entry dialog
// (TfrmHelpPath) and lives for the whole program, carrying its last result (Closed, Accepted) to
// the next activation of that dialog. CheckDiskFree answers the job interpreter's question before
// every WRITE without showing anything.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace halmon {

class TfrmSetDir : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetDir(QWidget *parent = nullptr);

    QString InitialDir;       // folder the lists open on; after OK the chosen folder
    uint8_t FileMode = 0;     // 1 = a click on a file fills FNameEdit, 0 = fills Label8
    uint8_t Closed = 0;       // 1 after OK or Cancel, until TfrmHelpPath has taken the result
    uint8_t Accepted = 0;     // 1 after OK, 0 after Cancel
    uint8_t FileChosen = 0;   // 1 after a click in the file list since the chooser was shown

    QComboBox *DriveComboBox1 = nullptr;   // mounted volumes
    QLabel *DirectoryLabel = nullptr;      // the folder DirectoryListBox1 shows
    QListWidget *DirectoryListBox1 = nullptr;
    QListWidget *FileListBox1 = nullptr;
    QComboBox *FilterComboBox1 = nullptr;
    QLineEdit *FNameEdit = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    // The folder the directory list shows.
    QString Directory() const { return CurrentDir; }
    // Opens the directory list (and the file list) on `dir`; false when it is not a folder.
    bool SetDirectory(const QString &dir);
    // Fills the filter box from "description|pattern|description|pattern..." pairs.
    void SetFilter(const QString &filter);

    // The caption and labels in the interface's language (this chooser is made before the
    // language file is read).
    void ApplyUiTexts();

    void FormShow();
    void DriveComboBox1Change();
    void DirectoryListBox1DblClick();
    void FileListBox1Click();
    void OKBtnClick();
    void CancelBtnClick();

    // Shows the total, used and free bytes of the volume holding `root` in Label3, Label4 and
    // Label5; `freeBytes` gets the free count. False (with the message "Information on the drive
    // cannot be acquired.") when the volume cannot be examined.
    bool ShowDriveInfo(const QString &root, double &freeBytes);
    // True when the volume of `path` (measured at its nearest existing folder) has at least
    // `bytes` free, or when that cannot be read: the write itself then reports its error. Shows
    // the volume's numbers in the labels, visible or not; never shows a message.
    bool CheckDiskFree(const QString &path, int64_t bytes);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FillFileList();
    void ShowNumbers(double total, double freeBytes);
    QString CurrentDir;
};

} // namespace halmon
