// HlpPthUnit.h - the controller's TfrmHelpPath, "Setup Path": one edit with a folder, confirmed
// with OK, or chosen with "Ref. ..." in a save dialog where any file name confirms the folder it
// browsed to. The caller fills PathBuffer and Filter, shows the dialog modally and reads Accepted
// and PathBuffer. (The monitor's path dialog of the same name is another class.)
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace halmulti {

class TfrmHelpPath : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHelpPath(QWidget *parent = nullptr);

    static constexpr int PathBytes = 255;          // the buffer's bytes of UTF-8 before its NUL
    char PathBuffer[PathBytes + 1] = {};
    QString DefaultName = QStringLiteral("no write"); // the file name the save dialog offers
    QString Filter;                                  // "description|pattern|..." pairs
    uint8_t Accepted = 0;                            // 1 after OK

    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr; // OK, CANCEL, Ref. (Tags 0..2)

    void FormShow();
    void btnCntrl(int tag);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ShowBuffer();
};

} // namespace halmulti
