// NatChUnit.h - TFrmNaturalCh, the "Natural Channel" tool window: the raw counts of the eleven
// channels around the cursor, of the displayed slot and, in the monitor, of the overlap trace
// (slot 7), as a snapshot taken when the window is opened. The controller's window has no
// overlap column. It is shown without taking the focus from the main
// window, so the main window's keys keep working while it is open.
#pragma once

#include "SlotSettings.h"

#include <QDialog>
#include <algorithm>
#include <cstdint>
#include <iterator>

class QTableWidget;

namespace hal {

struct NaturalChOptions {
    bool OverlapColumn = true; // a third column with the overlap slot's counts
    int OverlapSlot = 7;
};

class TFrmNaturalCh : public QDialog {
    Q_OBJECT
public:
    explicit TFrmNaturalCh(QWidget *parent = nullptr, const NaturalChOptions &options = {});

    // Fills rows 1..11 with channels m - 5 .. m + 5 around cursor c (m held so that the rows
    // stay within channel 0 and the view's last channel) from the display spectra of data module
    // `d`, and sets the grid's and the window's width to hold two or, with the overlap (when the
    // window has its column), three columns.
    template <class Data>
    void ShowNaturalCh(const Data &d, int32_t slot, int32_t c, int32_t start, int32_t width, uint8_t withOverlap)
    {
        const int last = int(std::size(d.Spectra)) - 1;
        const int overlap = std::clamp(Options.OverlapSlot, 0, last);
        ShowCounts(d.Spectra[std::size_t(std::clamp(int(slot), 0, last))].data(),
                   withOverlap && Options.OverlapColumn ? d.Spectra[std::size_t(overlap)].data() : nullptr, c, start,
                   width);
    }
    // The same from counts (MaxChannels of them); no overlap column without `overlap`.
    void ShowCounts(const int32_t *counts, const int32_t *overlap, int32_t c, int32_t start, int32_t width);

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
    NaturalChOptions Options;
    int ColumnWidths[3] = {};
    int GridHeight = 0;
};

} // namespace hal
