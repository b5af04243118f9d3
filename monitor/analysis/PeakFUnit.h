// PeakFUnit.h - TfrmPeakFind, the parameters of a peak search (mode 0) or of an automatic energy
// calibration (mode 1), and the peak search parameter file (*.pfd): 15 text lines, one value
// each, in the order of the dialog's fields. The dialog computes nothing; the calculation module
// fills it, shows it and reads it back.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace halmon {

class TfrmPeakFind : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPeakFind(QWidget *parent = nullptr);

    uint8_t Accepted = 0;   // 1 after OK
    int Mode = 0;           // 0 peak search, 1 automatic energy calibration
    int16_t ReferTarget = 0; // what Refer chooses: 0 parameter file, 1 energy table, 2 isotope table
    int Channels = 0;       // channel count of the spectrum (shown nowhere)

    // Labels 1..15 name the fields in order (Labels[0] unused).
    std::array<QLabel *, 16> Labels{};
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr, *Edit5 = nullptr,
              *Edit6 = nullptr, *Edit7 = nullptr, *Edit8 = nullptr, *Edit9 = nullptr, *Edit10 = nullptr;
    QLineEdit *editEngFName = nullptr, *editIsoFName = nullptr;
    QComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr, *ComboBox3 = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;

    void FormShow();
    void BtnCntrl(int tag);
    // Refer (0), Load (1) and Save (2).
    void Button1Click(int tag);
    // 0 loaded, -2 when the file cannot be opened for reading.
    int LoadParamFile(const QString &path);
    // 0 saved, -2 when the file cannot be written. A name without '.' gets ".pfd".
    int SaveParamFile(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace halmon
