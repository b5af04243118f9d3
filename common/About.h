// About.h - TAboutBox, the about box of both programs: product, version and date, the system
// line, and the versions of the outside libraries (link, calculation, ping). Each program names
// its labels after its own design and fills them before showing the box; the options say which
// labels a program has and how its window behaves.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace hal {

// One program's about box. Each label is given by its object name; an empty name leaves the
// label out (its member stays nullptr). The defaults are the monitor's box.
struct AboutBoxOptions {
    const char *ObjectName = "AboutBox";
    const char *Product = "ProductName";
    const char *Version = "Version";
    const char *Date = "lblDate";
    const char *System = "lblWinVers";
    const char *Note = "Label3";            // a word-wrapped line under the system line
    const char *LinkVersion = "lblVODOZID";
    const char *CalcVersion = "lblMENSURA";
    const char *PingVersion = "lblSONDAR";
    bool StaysOnTop = false;
    bool FixedSize = false;                 // a dialog border: the box cannot be resized
};

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr, const AboutBoxOptions &options = {});

    // The labels in the order shown, by the monitor's names: product, version, date, system, note,
    // link, calculation and ping library versions.
    QLabel *ProductName = nullptr, *Version = nullptr, *lblDate = nullptr, *lblWinVers = nullptr,
           *Label3 = nullptr, *lblVODOZID = nullptr, *lblMENSURA = nullptr, *lblSONDAR = nullptr;
    QPushButton *OKButton = nullptr;

    void OKButtonClick() { accept(); }
};

} // namespace hal
