// SpcRenderer.h - the spectrum view renderer: grids, line and dot traces, the overlap trace, ROI
// fill, ROI start mark, cursor and markers, and the two readouts drawn into the plot (full scale
// and times), composed on an off-screen image from TComData's records. The main window holds one
// and blits its image; tests and the benchmark drive it without a window.
//
// Pixel rules: rows and columns truncate toward zero; a line "from A to B" is drawn as the
// original drawing surface did, A included and B excluded; a filled rectangle excludes its right
// and bottom edges; a dotted pen sets every other pixel, starting with the first. Everything is
// clipped to the image. Count-to-row products use 64-bit intermediates, so full scales up to 20M
// and any count read from a file stay exact.
#pragma once

#include "ComUnit.h"
#include "SpcCanvas.h"

#include <QImage>
#include <QRgb>
#include <array>
#include <cstdint>
#include <functional>

namespace halmon {

// Drawing state of the view; the re-initialisation of DrawSpectrum sets the scales.
struct TDrawState {
    float XScale = 1.0f;        // pixels per channel; 1.0 when (W - 3) / N is 0
    float ChPerPixel = 1.0f;    // 1 / XScale, at least 1.0
    double YScale = 1.0;        // (H - 2) / FullScale
    int32_t TopY = 1;           // highest row a point may take
    int32_t BottomY = 0;        // lowest row a point may take: H - 3
    int32_t EndCh = 0;          // last channel of the view
    int32_t OneLevel = 0;       // row of a count of 1 in a logarithmic view
    int32_t StopDraw = 0;       // 1: the next trace drawing draws no point (after a resize)
    int32_t CursorTickX = 0, CursorTickY = 0; // cursor tick drawn last, to erase it
    uint8_t OverlapShown = 0;   // 1: the overlap trace (slot 7) is drawn
    char RoiStartPending = '0'; // '1' between the two clicks of a ROI definition
    int32_t RoiStartCh = 0;     // the first point's channel while RoiStartPending is '1'
    char MarkerOn[2][16] = {};  // '1' = marker entry set; group 1 live slot, group 0 the others
    int32_t MarkerCh[16][2] = {};
    int32_t TimesX = 160;       // left edge of the times readout on the image
    QRgb WindowColour = qRgb(0, 0, 0); // the main window's colour: the background after re-init
};

// What the renderer asks of the window; every hook may be empty (tests, benchmark).
struct TRendererHooks {
    std::function<void(int item)> Readout;          // label readouts (items 0, 1, 4, 6, 7, 8, 9)
    std::function<void(QRgb background)> ViewColours; // re-init: window, panels, label colours, ROI edits
    std::function<void()> ScaleRaised;              // the automatic full scale went one step up
};

class TSpcRenderer {
public:
    enum Role { Trace = 0, Background = 1, Grid = 2, CursorRole = 3, Overlap = 4 };

    // The data module may be bound later (the main window exists before it).
    explicit TSpcRenderer(TComData *data = nullptr);
    void Bind(TComData *data) { Data = data; }
    bool Bound() const { return Data != nullptr; }

    TDrawState State;
    TRendererHooks Hooks;
    QImage Image; // RGB32, the paint box's size

    void Resize(int width, int height);
    int W() const { return Image.width(); }
    int H() const { return Image.height(); }

    // Steps 2 to 11 of the full repaint: background, grid, trace, overlap, ROI fill, ROI
    // areas, ROI start mark, cursor, markers and readouts 1, 2, 5.
    void RedrawBody();
    // The reduced repaint of the ROI-MCS monitor, without blit and gauges.
    void RedrawTrendBody();

    void DrawSpectrum(int slot);
    void DrawLogGrid(int decades);
    void DrawLinearGrid(int divisions);
    void SetViewColours();
    int32_t CountAt(int slot, int channel) const;
    void DrawROIFill(int slot);
    void DrawRoiStartMark();
    void DrawCursor();
    void DrawMarker(int channel);
    // Forgets the slot's remembered trace coordinates.
    void ForgetTrace(int slot);

    // Readouts drawn into the image; the others go to Hooks.Readout.
    void Readout(int item);
    void DrawVfsReadout();
    void DrawTimesReadout();

    // Colour of a role by the displayed slot's colour indices (slots 0, 5, 6 use the second half).
    QRgb RoleColour(Role role) const;
    QRgb PaletteColour(int index) const;
    static bool IsDarkColour(QRgb colour) { return hal::IsDarkColour(colour); }

    // Count-to-row: the marks' rule (displayed slot's offset and full scale) and the trace's
    // (one pixel higher in linear views), both before holding within TopY .. BottomY.
    int64_t MarkRow(int32_t count) const;
    int64_t TraceRow(int slot, int32_t count) const;

    // Remembered trace coordinates of a slot (x offset and row per channel of the view).
    const std::array<int32_t, hal::MaxChannels> &TraceXs(int slot) const { return TraceX[slot]; }
    const std::array<int32_t, hal::MaxChannels> &TraceRows(int slot) const { return TraceY[slot]; }

private:
    TComData *Data = nullptr;
    TComData &D() const { return *Data; }
    // Pen and raster primitives on the image (shared with the controller's window).
    hal::TSpcCanvas Canvas{Image};
    void MoveTo(int x, int y) { Canvas.MoveTo(x, y); }
    void LineTo(int x, int y) { Canvas.LineTo(x, y); }
    void Line(int x0, int y0, int x1, int y1) { Canvas.Line(x0, y0, x1, y1); }
    void Touch() { Canvas.Touch(); }
    QRgb *Row(int y) { return Canvas.Row(y); }
    void SetPixel(int x, int y, QRgb c) { Canvas.SetPixel(x, y, c); }
    void HSpan(int y, int lo, int hi, QRgb c) { Canvas.HSpan(y, lo, hi, c); }
    void VSpan(int x, int lo, int hi, QRgb c) { Canvas.VSpan(x, lo, hi, c); }
    void FillRect(int left, int top, int right, int bottom, QRgb c) { Canvas.FillRect(left, top, right, bottom, c); }
    void DrawText(int x, int y, const QString &text, QRgb colour)
    {
        Canvas.DrawText(x, y, text, colour, RoleColour(Background));
    }

    int64_t LinearRow(int64_t top, int32_t count, const ViewParams &v) const;
    int64_t LogRow(int32_t count) const;
    const ViewParams &Shown() const;
    bool LinearView() const { return Shown().Linear != 0; }
    int Slot(int slot) const { return (slot >= 0 && slot < SlotCount) ? slot : 0; }

    std::array<std::array<int32_t, hal::MaxChannels>, SlotCount> TraceX{};
    std::array<std::array<int32_t, hal::MaxChannels>, SlotCount> TraceY{};
    // Rows of the trace being drawn before the cut of the automatic full scale is known, and
    // the counts of a view that runs past the last channel (members: nothing is allocated per
    // repaint).
    std::array<int32_t, hal::MaxChannels> RowScratch{}, CountScratch{};
};

} // namespace halmon
