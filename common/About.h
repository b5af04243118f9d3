// About.h - TAboutBox, the monitor's about box: product, version and date, and the versions of
// the link, calculation and ping libraries. The main window fills the labels before showing it.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace halmon {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    QLabel *ProductName = nullptr, *Version = nullptr, *lblDate = nullptr, *lblWinVers = nullptr,
           *Label3 = nullptr, *lblVODOZID = nullptr, *lblMENSURA = nullptr, *lblSONDAR = nullptr;
    QPushButton *OKButton = nullptr;

    void OKButtonClick() { accept(); }
};

} // namespace halmon
