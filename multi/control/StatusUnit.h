// StatusUnit.h - TfrmStatusPanel, the controller's status panel: the connected instruments in two
// grids, their acquisition settings on the left and their state, start date and times on the
// right; instrument k (1..16) has row k + 1 of both, rows 0 and 1 are the headers (the PHA
// meaning of a column above its MCS meaning). The control window writes the rows (MainStatus.cpp);
// the panel itself only lays them out and offers the interval dialog.
#pragma once

#include <QMainWindow>

class QAction;
class QMenu;
class QTableWidget;

namespace halmulti {

class TfrmStatusPanel : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int RowCount = 18;   // two header rows and instruments 1..16
    static constexpr int HeaderRows = 2;
    static constexpr int Grid1Columns = 8, Grid2Columns = 5;

    explicit TfrmStatusPanel(QWidget *parent = nullptr);

    QMenu *Option1 = nullptr;
    QAction *RefInterval1 = nullptr, *Close1 = nullptr;
    QTableWidget *StringGrid1 = nullptr; // settings: No., mode, channels, unit, preset, LLD, ULD, zero
    QTableWidget *StringGrid2 = nullptr; // state, start date, live, real and dead time

    void FormCreate();
    void RefInterval1Click();
    void Close1Click();
    void MenuDispClick() {}

    // Cell (column, row) of a grid; writing creates the cell when needed.
    static void SetCell(QTableWidget *grid, int column, int row, const QString &text);
    static QString Cell(const QTableWidget *grid, int column, int row);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool Centred = false;
};

extern TfrmStatusPanel *frmStatusPanel;

} // namespace halmulti
