// HlpPthUnit.h - TfrmHelpPath, the path entry dialog: one edit with a folder (and, in file mode,
// a file name chosen in the save-location chooser TfrmSetDir behind the browse button). The
// caller fills TfrmHelpPath.Params, shows the dialog modally and reads Params afterwards.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace halmon {

class TfrmSetDir;

struct HelpPathParams {
    char Path[82] = {};           // initial folder; on OK the edit's text, at most 81 bytes
    char FileName[64] = {};       // file mode: the file chosen in the chooser, at most 63 bytes
    uint8_t Result = 0;           // 1 after OK, else 0
    QString Filter;               // chooser filter: "description|pattern|..." pairs
    uint8_t FileMode = 0;         // 1 = the chooser returns a file name as well
    char FallbackDir[256] = {};   // where the chooser opens when the edit names no folder
    char SetDirCaptions[5][16] = {}; // chooser caption, file-name, total, used and free labels
};

class TfrmHelpPath : public QDialog {
    Q_OBJECT
public:
    // `chooser` defaults to the program's frmSetDir.
    explicit TfrmHelpPath(QWidget *parent = nullptr, TfrmSetDir *chooser = nullptr);

    HelpPathParams Params;

    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *Button1 = nullptr, *OKBtn = nullptr, *CancelBtn = nullptr;

    void FormShow();
    void Button1Click();
    void FormActivate();
    void OKBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TfrmSetDir *Chooser;
};

} // namespace halmon
