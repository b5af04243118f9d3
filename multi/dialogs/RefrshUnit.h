// RefrshUnit.h - TRefreshIntDlg, the controller's interval dialog: one field, the interval in ms
// held in slot 0's ReadInterval. The value is stored and saved with the controller's settings
// only: every connect gives the polling the instrument's own interval.
#pragma once

#include <QDialog>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace hal {
struct SlotSettings;
}

namespace halmulti {

class TRefreshIntDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int32_t MinInterval = 10; // ms; a smaller value is raised to this

    // `settings` is the record whose ReadInterval the dialog edits (slot 0's).
    explicit TRefreshIntDlg(hal::SlotSettings &settings, QWidget *parent = nullptr);

    uint8_t Accepted = 0;

    QLabel *Label1 = nullptr;
    QLineEdit *DispMaskEdit = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    void FormShow();
    void OKBtnClick();
    void CancelBtnClick();
    // Once accepted: the number in the field becomes ReadInterval, at least MinInterval; an empty
    // or unreadable text keeps the value it had.
    bool FormCloseQuery();

protected:
    void showEvent(QShowEvent *event) override;

private:
    hal::SlotSettings &Settings;
};

} // namespace halmulti
