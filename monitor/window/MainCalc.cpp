// MainCalc.cpp - the main window: the Calc menu and its pop-up (peak search, automatic energy
// calibration, the user energy table, FWHM, peak channel, arithmetic into the Cal slot,
// smoothing, overlaps) and the energy calibration entry points (the 2-point and 3-20 point
// windows, the energy unit dialog).
#include "Main.h"

#include "CalcUnit.h"
#include "ComUnit.h"
#include "Forms.h"
#include "KEVUnit.h"
#include "PeakReport.h"
#include "Prompter.h"
#include "Win.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <algorithm>

namespace halmon {

namespace {

// Slots of the calculation commands.
constexpr int LiveSlot = 1, CalSlot = 5, MemSlot = 6, OverlapSlot = 7;

// Calls a handler on the release of a mouse button over a widget.
class TMouseUpFilter : public QObject {
public:
    // The parent owns the filter, so the filter installed on KEV below is destroyed with KEV and
    // needs no separate cleanup.
    TMouseUpFilter(QObject *parent, std::function<void(Qt::MouseButton)> handler)
        : QObject(parent), Handler(std::move(handler))
    {
    }

protected:
    // The filter only observes: it passes every event on to the base filter, so the widget still
    // gets its own mouse releases.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the release is reported, with the button that was released; presses and moves never
        // reach the handler.
        if (event->type() == QEvent::MouseButtonRelease)
            Handler(static_cast<QMouseEvent *>(event)->button());
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(Qt::MouseButton)> Handler;
};

// Copies the six peak search settings. The same copy is used in both directions: from a slot into
// the module before a search, and from the module back into the slot once the user accepts.
void CopyPeakParams(const hal::SlotSettings &from, hal::SlotSettings &to)
{
    to.PeakStartCh = from.PeakStartCh;
    to.PeakStopCh = from.PeakStopCh;
    to.PeakSensitivity = from.PeakSensitivity;
    to.PeakFwhm = from.PeakFwhm;
    to.PeakFilter = from.PeakFilter;
    to.PeakRecognize = from.PeakRecognize;
}

// Copies the three coefficients of the quadratic energy calibration, which OpenManyPointCalib
// evaluates as A*ch*ch + B*ch + C.
void CopyCalibration(const hal::SlotSettings &from, hal::SlotSettings &to)
{
    to.EnergyA = from.EnergyA;
    to.EnergyB = from.EnergyB;
    to.EnergyC = from.EnergyC;
}

// Reserved3 sits between the day and the hour, and it is copied too, so the start time moves as
// one block.
void CopyStartTime(const hal::SlotSettings &from, hal::SlotSettings &to)
{
    to.StartYear = from.StartYear;
    to.StartMonth = from.StartMonth;
    to.StartDay = from.StartDay;
    to.Reserved3 = from.Reserved3;
    to.StartHour = from.StartHour;
    to.StartMinute = from.StartMinute;
    to.StartSecond = from.StartSecond;
}

void CopyFwhmCalibration(const hal::SlotSettings &from, hal::SlotSettings &to)
{
    to.FwhmA = from.FwhmA;
    to.FwhmB = from.FwhmB;
}

// Bounds the current slot to 0..SlotCount-1 so that indexing Slots, Spectra and SlotNames stays in
// range. For example, a CurSlot of -1 reads slot 0, and one past the end reads the last slot.
int Displayed(const TComData &d) { return std::clamp(d.CurSlot, 0, SlotCount - 1); }

// The module's header as the peak search and the calibration need it from a slot.
void FillPeakInputs(const hal::SlotSettings &slot, hal::SlotSettings &h)
{
    // The channel count comes from hal::MemoryChannels and is narrowed to the 16-bit header field.
    h.PhaChannels = uint16_t(hal::MemoryChannels(slot));
    CopyPeakParams(slot, h);
    h.PeakMax = slot.PeakMax;
}

} // namespace

// Binds each menu action name to its handler. Where a loop lists two names, both menu items run
// the same handler.
void TMainForm::ServeCalc()
{
    Serve("PeakFind1", &TMainForm::PeakFind1Click);
    Serve("AutoCalib1", &TMainForm::AutoCalib1Click);
    Serve("UserEngTable1", &TMainForm::UserEngTable1Click);
    for (const char *name : {"FWHM1", "FWHM2"})
        Serve(name, &TMainForm::RunFwhm);
    for (const char *name : {"PeakCh1", "PeackCh1"})
        Serve(name, &TMainForm::RunPeakCh);
    for (const char *name : {"Constant1", "Constant2"})
        Serve(name, &TMainForm::RunAddConstant);
    for (const char *name : {"MCA1", "MCA3"})
        Serve(name, &TMainForm::RunAddMca);
    for (const char *name : {"ReadFile1", "ReadFile3"})
        Serve(name, &TMainForm::RunAddFile);
    // The overlap items are checkable, and ShowOverlapMarks keeps their marks in line with
    // OverlapSource.
    for (const char *name : {"MCA2", "MCA4"})
        Serve(name, &TMainForm::OverlapMca)->setCheckable(true);
    for (const char *name : {"MEM1", "MEM2"})
        Serve(name, &TMainForm::OverlapMem)->setCheckable(true);
    for (const char *name : {"ReadFile2", "ReadFile4"})
        Serve(name, [this] { OverlapFile(QStringLiteral("Load KIVO format SPC data.(Overlap)")); })->setCheckable(true);
    // Builds eight actions, from N3Points1 to N9Points2. Each lambda captures its own point count
    // by value, and the count is also kept in the action's Tag property.
    for (int points : {3, 5, 7, 9})
        for (int menu : {1, 2}) {
            // For example, 5 points in menu 2 gives "N5Points2".
            const QByteArray name = QStringLiteral("N%1Points%2").arg(points).arg(menu).toLatin1();
            QAction *a = Serve(name.constData(), [this, points] { SmoothSpectrum(points); });
            a->setProperty("Tag", points);
        }
    for (const char *name : {"N2Point1", "TwoPoint"})
        Serve(name, &TMainForm::OpenTwoPointCalib);
    for (const char *name : {"N320Point1", "ManyPoint"})
        Serve(name, &TMainForm::OpenManyPointCalib);
    // The energy readout's own pop-up: the calibration items, reached by the right button.
    auto *calibPopup = new QMenu(this);
    // The pop-up is parented to the form, so the form owns it and it lives as long as the
    // connection below uses it.
    calibPopup->setObjectName(QStringLiteral("CalibPopup"));
    calibPopup->addAction(Action("AutoCalibA1"));
    // The existing ManualCalib1 submenu is reused when it is found; without it the pop-up holds
    // only the automatic calibration item.
    if (QMenu *manual = findChild<QMenu *>(QStringLiteral("ManualCalib1")))
        calibPopup->addMenu(manual);
    // With CustomContextMenu the label emits a position local to itself, so it is mapped to screen
    // coordinates before the pop-up opens.
    EgnLbl->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(EgnLbl, &QWidget::customContextMenuRequested, this,
            [this, calibPopup](const QPoint &at) { calibPopup->popup(EgnLbl->mapToGlobal(at)); });
    MarkServed(KEV);
    // A right button release over the energy unit readout opens the unit dialog; KEVMouseUp
    // ignores every other button.
    KEV->installEventFilter(new TMouseUpFilter(KEV, [this](Qt::MouseButton b) { KEVMouseUp(b); }));
}

// ---- peak search, automatic calibration, user energy table -----------------------------------

void TMainForm::PeakFind1Click()
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    const int s = Displayed(d);
    hal::SlotSettings &slot = d.Slots[std::size_t(s)];
    // Each command builds its own module, so no search state survives from one click to the next.
    TCalcModule m(this);
    hal::SlotSettings &h = m.Header;
    FillPeakInputs(slot, h);
    CopyStartTime(slot, h);
    h.LiveTime = slot.LiveTime;
    h.RealTime = slot.RealTime;
    // The whole comment array is copied, including any bytes after its text.
    std::copy(std::begin(slot.Comment), std::end(slot.Comment), std::begin(h.Comment));
    CopyCalibration(slot, h);
    m.DataName = d.SlotNames[std::size_t(s)];
    m.StartDir = d.StartDir;
    m.SpecA = d.Spectra[std::size_t(s)];
    m.PageSinkFactory = ReportSinkFactory;
    // A failed or cancelled search returns here and leaves the slot exactly as it was.
    if (m.PeakFind() != 0 || m.Accepted != 1)
        return;
    // Keeps the peak count within 0..RoiCount so the loop below cannot run past the ROI arrays. A
    // negative count copies no ROIs, and a count above RoiCount copies only RoiCount of them.
    const int n = std::clamp<int>(h.PeakMax, 0, hal::RoiCount);
    slot.PeakMax = int16_t(n);
    // Only the first n ROIs are replaced; ROIs at index n and above keep their earlier bounds and
    // colours.
    for (std::size_t k = 0; k < std::size_t(n); ++k) {
        slot.RoiLow[k] = h.RoiLow[k];
        slot.RoiHigh[k] = h.RoiHigh[k];
        slot.RoiColor[k] = h.RoiColor[k];
    }
    CopyPeakParams(h, slot);
    CopyFwhmCalibration(h, slot);
    CopyCalibration(h, slot);
    slot.RoiDisplay = h.RoiDisplay;
    CheckROIOnOff(slot.RoiDisplay);
    // The live slot's results are also copied into McaSetup. The ROIs and RoiDisplay are not part
    // of that copy.
    if (s == LiveSlot) {
        CopyPeakParams(h, d.McaSetup);
        CopyFwhmCalibration(h, d.McaSetup);
        CopyCalibration(h, d.McaSetup);
    }
    d.RedrawAll = 1;
}

void TMainForm::AutoCalib1Click()
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    const int s = Displayed(d);
    hal::SlotSettings &slot = d.Slots[std::size_t(s)];
    TCalcModule m(this);
    // The header receives only the peak inputs and the FWHM calibration; the slot's energy
    // coefficients are not passed in.
    FillPeakInputs(slot, m.Header);
    // The FWHM calibration is not the calibration's to change: it goes through unchanged.
    CopyFwhmCalibration(slot, m.Header);
    m.StartDir = d.StartDir;
    m.SpecA = d.Spectra[std::size_t(s)];
    if (m.AutoEngCalib() != 0 || m.Accepted != 1)
        return;
    // The list holds the slot and, only when the live slot is displayed, McaSetup. The null entry
    // for any other slot is skipped.
    for (hal::SlotSettings *to : {&slot, s == LiveSlot ? &d.McaSetup : nullptr}) {
        if (!to)
            continue;
        CopyPeakParams(m.Header, *to);
        to->PeakMax = m.Header.PeakMax;
        CopyFwhmCalibration(m.Header, *to);
        CopyCalibration(m.Header, *to);
    }
    // The calibration reaches McaSetup whatever slot is displayed, while the peak settings reach
    // it only from the live slot.
    CopyCalibration(m.Header, d.McaSetup);
    d.RedrawAll = 1;
}

void TMainForm::UserEngTable1Click()
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    const int s = Displayed(d);
    hal::SlotSettings &slot = d.Slots[std::size_t(s)];
    TCalcModule m(this);
    // The table editor is seeded with the slot's calibration and start time, and these two are all
    // it writes back.
    CopyCalibration(slot, m.Header);
    CopyStartTime(slot, m.Header);
    m.StartDir = d.StartDir;
    m.SpecA = d.Spectra[std::size_t(s)];
    if (m.EditUserEngTable() != 0 || m.Accepted != 1)
        return;
    for (hal::SlotSettings *to : {&slot, s == LiveSlot ? &d.McaSetup : nullptr}) {
        if (!to)
            continue;
        CopyCalibration(m.Header, *to);
        CopyStartTime(m.Header, *to);
    }
    d.RedrawAll = 1;
}

// ---- FWHM and peak channel --------------------------------------------------------------------

namespace {

// Hands the module the spectrum and the current ROI of slot s, and puts the caller's text in
// MsgText[0] for the module to show.
void FillCurrentRoi(const TComData &d, int s, TCalcModule &m, const QString &noRoiText)
{
    const hal::SlotSettings &slot = d.Slots[std::size_t(s)];
    const int r = slot.CurrentRoi;
    // The mode goes along because it tells the module which channels hold counts.
    m.Header.Mode = slot.Mode; // which channels hold counts
    m.Header.CurrentRoi = int16_t(r);
    // The bounds are copied only for an index inside 0..RoiCount-1. Any other value, such as -1,
    // still reaches the module as CurrentRoi, but with no bounds.
    if (r >= 0 && r < hal::RoiCount) {
        m.Header.RoiLow[std::size_t(r)] = slot.RoiLow[std::size_t(r)];
        m.Header.RoiHigh[std::size_t(r)] = slot.RoiHigh[std::size_t(r)];
    }
    m.SpecA = d.Spectra[std::size_t(s)];
    m.MsgText[0] = noRoiText;
}

} // namespace

void TMainForm::RunFwhm()
{
    if (!ComData)
        return;
    TCalcModule m(this);
    FillCurrentRoi(*ComData, Displayed(*ComData), m, Msg(63));
    // The result goes no further than the module: nothing is written back into ComData.
    m.Fwhm();
}

void TMainForm::RunPeakCh()
{
    if (!ComData)
        return;
    TCalcModule m(this);
    FillCurrentRoi(*ComData, Displayed(*ComData), m, Msg(63));
    m.PeakCh();
}

// ---- arithmetic into the Cal slot -------------------------------------------------------------

namespace {

// The Cal slot after an accepted arithmetic command; `other` is the second operand's record
// (none for a constant).
void TakeArithmeticResult(TComData &d, const TCalcModule &m, const hal::SlotSettings *other)
{
    // CalcResultWidth fills cal from the Mem slot's record and the second operand's record and
    // returns the channel width. That record then replaces the whole Cal slot.
    hal::SlotSettings cal;
    const int w = CalcResultWidth(d.Slots[MemSlot], other, cal);
    d.Slots[CalSlot] = cal;
    ViewParams &v = d.Views[CalSlot];
    // Both the Cal slot's view and the global view are reset to the full width from channel 0, so
    // the result is shown whole. The cursor goes to the middle after truncation: a width of 1024
    // puts it at 512, and a width of 1023 at 511.
    v.Start = 0;
    v.Width = w;
    d.ViewStart = 0;
    d.ViewWidth = w;
    v.Cursor = int32_t(w * 0.5);
    // The module's SpecA started as a copy of the Mem spectrum, and after the command it holds the
    // result.
    d.Spectra[CalSlot] = m.SpecA;
}

} // namespace

void TMainForm::RunAddConstant()
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    TCalcModule m(this);
    m.SpecA = d.Spectra[MemSlot];
    m.MsgText[0] = Msg(64);
    m.CalcConstant();
    // CalcConstant's return value is not checked; Accepted alone decides whether the result is
    // taken.
    if (m.Accepted != 1)
        return;
    // A constant has no record of its own, so only the Mem slot's settings shape the Cal slot.
    TakeArithmeticResult(d, m, nullptr);
    Blit();
    // setChecked(true) on a button that is already checked would emit nothing, so the check is
    // made only when needed; checking it switches the display to the Cal slot.
    if (!SlotButtons[CalSlot]->isChecked())
        SlotButtons[CalSlot]->setChecked(true);
    d.RedrawAll = 1;
}

void TMainForm::RunAddMca()
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    TCalcModule m(this);
    m.SpecA = d.Spectra[MemSlot];
    // The second operand is the live spectrum, and the live slot's settings are the second record
    // below.
    m.SpecB = d.Spectra[LiveSlot];
    m.MsgText[0] = Msg(65);
    m.CalcMca();
    if (m.Accepted != 1)
        return;
    TakeArithmeticResult(d, m, &d.Slots[LiveSlot]);
    Blit();
    if (!SlotButtons[CalSlot]->isChecked())
        SlotButtons[CalSlot]->setChecked(true);
    d.RedrawAll = 1;
}

void TMainForm::RunAddFile()
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    TCalcModule m(this);
    m.SpecA = d.Spectra[MemSlot];
    // Three texts are passed, for the module's messages during the file read.
    m.MsgText = {Msg(66), Msg(67), Msg(68)};
    if (m.CalcFile() != 0 || m.Accepted != 1)
        return;
    // The file's header, read by the module into m.Header, acts as the second operand's record.
    TakeArithmeticResult(d, m, &m.Header);
    Blit();
    if (!SlotButtons[CalSlot]->isChecked())
        SlotButtons[CalSlot]->setChecked(true);
    d.RedrawAll = 1;
}

// ---- smoothing --------------------------------------------------------------------------------

void TMainForm::SmoothSpectrum(int points)
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    const int s = Displayed(d);
    // Smoothing is allowed only on slot 0, the Cal slot or the Mem slot; any other slot gives a
    // beep and nothing changes.
    if (s != 0 && s != CalSlot && s != MemSlot) {
        win::MessageBeep(0);
        return;
    }
    TCalcModule m(this);
    const int channels = hal::MemoryChannels(d.Slots[std::size_t(s)]);
    m.Header.PhaChannels = uint16_t(channels);
    m.Header.Mode = d.Slots[std::size_t(s)].Mode;
    m.SpecA = d.Spectra[std::size_t(s)];
    // Only -1 stops here; any other return value lets the smoothed spectrum into the Cal slot.
    if (m.Smooth(int16_t(points)) == -1)
        return;
    d.Spectra[CalSlot] = m.SpecA;
    // The source slot's whole record is copied first, and then its channel count is overwritten
    // with the clamped width.
    d.Slots[CalSlot] = d.Slots[std::size_t(s)];
    ViewParams &v = d.Views[CalSlot];
    v.Start = 0;
    // The width is capped at hal::MaxChannels, so a slot reporting more channels is shown and
    // stored with MaxChannels channels.
    v.Width = std::min(channels, hal::MaxChannels);
    v.Cursor = int32_t(v.Width * 0.5);
    d.Slots[CalSlot].PhaChannels = uint16_t(v.Width);
    d.ViewStart = v.Start;
    d.ViewWidth = v.Width;
    d.RedrawAll = 1;
}

// ---- overlaps ---------------------------------------------------------------------------------

// The check marks show the active overlap source. The source is kept here rather than read back
// from the marks, because a checkable menu item has already toggled its own mark when its
// handler runs.
void TMainForm::ShowOverlapMarks()
{
    // Row source-1 holds the two menu items of that source. An OverlapSource of 0 clears all six
    // marks.
    static const char *names[3][2] = {{"MCA2", "MCA4"}, {"MEM1", "MEM2"}, {"ReadFile2", "ReadFile4"}};
    for (int source = 1; source <= 3; ++source)
        for (const char *name : names[source - 1])
            if (QAction *a = Action(name))
                a->setChecked(OverlapSource == source);
}

// Works as a toggle. Picking the active source again hides the overlap and requests a full redraw.
// Picking another source copies that slot's spectrum into the overlap slot and shows it, replacing
// any earlier source directly.
void TMainForm::OverlapFrom(int source, int slot)
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    if (OverlapSource == source) {
        OverlapSource = 0;
        Renderer.State.OverlapShown = 0;
        d.RedrawAll = 1;
    } else {
        d.Spectra[OverlapSlot] = d.Spectra[std::size_t(slot)];
        OverlapSource = source;
        Renderer.State.OverlapShown = 1;
    }
    ShowOverlapMarks();
}

void TMainForm::OverlapMca() { OverlapFrom(1, LiveSlot); }

void TMainForm::OverlapMem() { OverlapFrom(2, MemSlot); }

void TMainForm::OverlapFile(const QString &title)
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    // The file source toggles like the others. Showing it needs the file dialog to return 0; a
    // cancel or a read failure returns nonzero.
    if (OverlapSource == 3) {
        OverlapSource = 0;
        Renderer.State.OverlapShown = 0;
        d.RedrawAll = 1;
    } else if (ReadSPCFileDlg(OverlapSlot, title) == 0) {
        Blit();
        d.RedrawAll = 1;
        OverlapSource = 3;
        Renderer.State.OverlapShown = 1;
    }
    // A refused file leaves the overlap as it was.
    ShowOverlapMarks();
}

// ---- energy calibration entry points ----------------------------------------------------------

namespace {

// In marker mode: the marker channels of the displayed slot's group (-1 = not set); false
// outside marker mode, when the windows keep the markers they had.
bool MarkerChannels(const TComData &d, const TSpcRenderer &r, std::array<int32_t, 14> &ch)
{
    // RightButtonFunc '1' selects marker mode; in any other mode the array is left untouched and
    // false is returned.
    if (d.McaSetup.RightButtonFunc != '1')
        return false;
    // Group 1 belongs to the live slot and group 0 to every other slot. Note that MarkerOn is
    // indexed by group and then marker, but MarkerCh by marker and then group.
    const int g = d.CurSlot == LiveSlot ? 1 : 0;
    for (std::size_t i = 0; i < ch.size(); ++i)
        ch[i] = r.State.MarkerOn[g][i] == '1' ? r.State.MarkerCh[i][g] : -1;
    return true;
}

} // namespace

void TMainForm::OpenTwoPointCalib()
{
    // The window is a long-lived form shown without blocking. Without it, or without ComData,
    // nothing happens.
    if (!ComData || !frmEcalS)
        return;
    TComData &d = *ComData;
    TfrmEcalS &w = *frmEcalS;
    w.setWindowTitle(Msg(49));
    w.Label1->setText(Msg(50));
    w.Label3->setText(Msg(51));
    w.Label2->setText(Msg(52));
    w.Label4->setText(Msg(52));
    w.Slot = int16_t(d.CurSlot);
    // UseMarkers is set here only in marker mode; outside it the window keeps the flag and markers
    // it had.
    if (MarkerChannels(d, Renderer, w.MarkerCh))
        w.UseMarkers = '1';
    w.show();
    w.raise();
    // The spectrum is redrawn and blitted at once so the markers the window uses can be seen
    // beside it.
    d.RedrawAll = 1;
    Renderer.DrawSpectrum(Displayed(d));
    Blit();
}

void TMainForm::OpenManyPointCalib()
{
    if (!ComData || !frmEcalM)
        return;
    TComData &d = *ComData;
    TfrmEcalM &w = *frmEcalM;
    w.Slot = int16_t(d.CurSlot);
    w.setWindowTitle(Msg(53));
    w.StringGrid1->setHorizontalHeaderLabels({Msg(54), Msg(55)});
    w.File1->setTitle(Msg(56));
    w.ReadTextFile1->setText(Msg(57));
    w.WriteTextFile1->setText(Msg(58));
    w.NewCreate1->setText(Msg(59));
    w.MsgText = {Msg(61), Msg(62)};
    if (MarkerChannels(d, Renderer, w.MarkerCh)) {
        w.UseMarkers = '1';
        const hal::SlotSettings &s = d.Slots[std::size_t(Displayed(d))];
        for (std::size_t i = 0; i < w.MarkerCh.size(); ++i)
            if (w.MarkerCh[i] != -1) {
                const float ch = float(w.MarkerCh[i]);
                // Each set marker gets the energy of the displayed slot's calibration at its
                // channel. For example, with A=0, B=0.5, C=1 and channel 100, the energy is
                // 0.5*100+1 = 51. Unset markers, at -1, keep their earlier energies.
                w.MarkerEnergy[i] = s.EnergyA * ch * ch + s.EnergyB * ch + s.EnergyC;
            }
    }
    w.show();
    w.raise();
    d.RedrawAll = 1;
    Renderer.DrawSpectrum(Displayed(d));
    Blit();
}

void TMainForm::KEVMouseUp(Qt::MouseButton button)
{
    if (button != Qt::RightButton || !ComData)
        return;
    // The dialog lives on the stack and runs modally, so it is closed before this method returns.
    TfrmKev dlg(*ComData, this);
    dlg.setWindowTitle(Msg(93));
    dlg.Label1->setText(Msg(94));
    dlg.FormShow();
    win::CurrentPrompter().ExecModal(dlg);
}

} // namespace halmon
