// EcalMUnit.h - TfrmEcalM, the 3-20 point energy calibration window: a table of up to 20 energy
// and channel pairs, fitted by least squares to energy = A*ch^2 + B*ch + C and stored into the
// slot displayed at OK time and into McaSetup. The table can be saved to and loaded from a text
// file, one "energy,channel" line per point. Created once, shown modeless, stays on top.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class QTableWidget;

namespace halmon {

class TfrmEcalM : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEcalM(QWidget *parent = nullptr);
    // Shows the captions the window does not take on opening in the language loaded last.
    void ApplyUiTexts();

    static constexpr int Rows = 20;

    int SelRow = 1;                       // last selected grid row, 1..20
    int PointCount = 0;
    int16_t Slot = 0;                     // set by the caller; OK stores into the displayed slot
    char UseMarkers = 0;                  // '1' when the caller passed markers
    std::array<int32_t, 14> MarkerCh{};   // -1 = none
    std::array<float, 14> MarkerEnergy{}; // energies of the marker channels by the slot's calibration
    std::array<QString, 2> MsgText;       // the new table question: text, caption

    QTableWidget *StringGrid1 = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *Button1 = nullptr;
    QMenuBar *MainMenu = nullptr;
    QMenu *File1 = nullptr;
    QAction *ReadTextFile1 = nullptr, *WriteTextFile1 = nullptr, *NewCreate1 = nullptr;

    // Grid cells by the design's coordinates: row 1..20, column 1 energy, 2 channel.
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString &text);

    void FormShow();
    void OKBtnClick();
    void CancelBtnClick() { close(); }
    void Button1Click();
    void NewCreate1Click();
    void ReadTextFile1Click();
    void WriteTextFile1Click();
    void CountPoints();
    // Fits the leading complete rows and stores the calibration; false (window stays open,
    // nothing stored) when a cell is no number or the points do not give a calibration.
    bool ApplyFit();
    // The table text of the leading complete rows: "energy,channel" lines, no line end after the last.
    QString TableText();
    // Writes `text` (lines joined by CR LF); a name without '.' gets "." + extension. The
    // characters written, or -1.
    int WriteTableFile(const QString &path, const QString &text, const QString &extension);
    // Reads a table file into `text` ("\n" between lines); the number of lines, or -1.
    int ReadTableFile(const QString &path, QString &text);
    // Fills the rows from a table text as loading does.
    void FillFromText(const QString &text, int lines);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace halmon
