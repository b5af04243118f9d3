// UsrEngUnit.h - TUserEngForm, the user energy table: up to 20 known line energies (keV) of a
// calibration source, started from the built-in default or loaded from an energy table file,
// edited here and stored through the calculation library (the file layout is the library's).
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace halmon {

class TUserEngForm : public QDialog {
    Q_OBJECT
public:
    explicit TUserEngForm(QWidget *parent = nullptr);

    std::array<float, 3> Coefficients{}; // the slot's A, B, C, shown in Label5
    std::array<float, 20> Table{};       // keV; 0 = no energy
    QString FilePath;                    // where OK stores the table
    int Result = 0;                      // 1 OK, 0 Cancel, -1 closing refused
    uint8_t Accepted = 0;

    QLineEdit *PathEdit = nullptr;
    QLabel *Label3 = nullptr, *Label5 = nullptr;
    std::array<QLineEdit *, 20> Edits{}; // Edit1 .. Edit20
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    // The close check after OK: false keeps the dialog open.
    bool FormCloseQuery();
    // 1 when a file was chosen (its path in `path`), else 0.
    int ChooseEngFile(int readFlag, QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace halmon
