// NatChUnit.h - TFrmNaturalCh, the "Natural Channel" tool window: the raw counts of the eleven
// channels around the cursor, of the displayed slot and of the overlap trace (slot 7), as a
// snapshot taken when the window is opened. It is shown without taking the focus from the main
// window, so the main window's keys keep working while it is open.
#pragma once

#include <QDialog>
#include <cstdint>

class QTableWidget;

namespace halmon {

class TComData;

class TFrmNaturalCh : public QDialog {
    Q_OBJECT
public:
    explicit TFrmNaturalCh(QWidget *parent = nullptr);

    // Fills rows 1..11 with channels m - 5 .. m + 5 around cursor c (m held so that the rows
    // stay within channel 0 and the view's last channel) from the global data module, and sets
    // the grid's and the window's width to hold two or, with the overlap, three columns.
    void ShowNaturalCh(int32_t slot, int32_t c, int32_t start, int32_t width, uint8_t withOverlap);
    // The same from a given data module.
    void ShowNaturalCh(const TComData &d, int32_t slot, int32_t c, int32_t start, int32_t width, uint8_t withOverlap);

    // First channel of the eleven rows for cursor c in the view start .. start + width - 1.
    static int32_t FirstRowChannel(int32_t c, int32_t start, int32_t width);

    uint8_t Shown = 0; // 1 while the window is shown; the main window's Space key reads it
    QTableWidget *StringGrid = nullptr;

    void FormShow();
    bool FormCloseQuery();

protected:
    // Width of the grid with two columns, or three with the overlap column.
    int GridWidth(bool withOverlap) const;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    int ColumnWidths[3] = {};
    int GridHeight = 0;
};

} // namespace halmon
