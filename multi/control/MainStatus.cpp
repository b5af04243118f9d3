// MainStatus.cpp - TfrmMain: the rows of the status panel (settings, start date, times), the
// menu item that shows the panel, the instruments' states as the job window sums them, and the
// control window's hot keys: Shift+F11 the error-beep mode, Shift+F12 the network traffic dialog.
#include "MainUnit.h"

#include "ComDataUnit.h"
#include "ControlSteps.h"
#include "LinkWorker.h"
#include "Main.h"
#include "Prompter.h"
#include "SetNetTraficUnit.h"
#include "StatusUnit.h"
#include "WorkMainUnit.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTableWidget>

#include <algorithm>
#include <array>

namespace halmulti {

namespace {

// The pauses (ms) of the network traffic entries 0..6, slowest first.
constexpr std::array<int32_t, TSetNetTraficDlg::EntryCount> NetTraficPauses = {50, 70, 90, 110, 128, 256, 512};

// Columns of the left grid.
enum { ColNo, ColMode, ColChannels, ColUnit, ColPreset, ColLow, ColUld, ColZero };
// Columns of the right grid.
enum { ColStatus, ColStartDate, ColLive, ColReal, ColDead };

QString ModeText(const TComData &d, int index)
{
    return index >= 0 && index < 8 ? QString::fromUtf8(d.StatusModeTexts[index]) : QString();
}

// Mode text and kind text as one cell: "PHA Live", "MCS MCSR"; an unknown kind leaves the mode.
QString ModeCell(const TComData &d, int mode, int kind)
{
    QString text = ModeText(d, mode) + ModeText(d, kind);
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// Index into StatusModeTexts of an MCS kind: 6 MCSS, 7 MCSR, 3 RMCS; -1 for any other.
int McsKindText(int16_t stored)
{
    switch (hal::McsKindNumber(stored)) {
    case 0: return 6;
    case 1: return 7;
    case 2: return 3;
    default: return -1;
    }
}

QString TimeUnitText(const TComData &d, int index, int first, int count)
{
    return index >= 0 && index < count ? d.TimeUnitNames[std::size_t(first + index)] : QString();
}

bool PanelRow(int slot) { return frmStatusPanel && ComData && slot >= FirstInstrument && slot <= LastInstrument; }

} // namespace

QFont TfrmMain::StatusFont(const QFont &font, int width)
{
    // The longest text the narrow window must show whole: a connect to the longest address.
    const QString longest = QStringLiteral(" Failed:255.255.255.255");
    QFont f = font;
    const qreal size = f.pointSizeF() > 0 ? f.pointSizeF() : qreal(f.pixelSize());
    for (qreal s = size; s >= size * 0.6; s -= size / 20) {
        if (f.pointSizeF() > 0)
            f.setPointSizeF(s);
        else
            f.setPixelSize(int(s));
        if (QFontMetrics(f).horizontalAdvance(longest) <= width)
            return f;
    }
    return f; // the smallest still legible; the tip holds the whole text
}

int TfrmMain::NetTraficWait(int32_t pauseMs)
{
    int best = 0;
    for (int i = 1; i < int(NetTraficPauses.size()); ++i)
        if (std::abs(int64_t(NetTraficPauses[std::size_t(i)]) - pauseMs) <
            std::abs(int64_t(NetTraficPauses[std::size_t(best)]) - pauseMs))
            best = i;
    return best;
}

int32_t TfrmMain::NetTraficPause(int entry)
{
    return NetTraficPauses[std::size_t(std::clamp(entry, 0, int(NetTraficPauses.size()) - 1))];
}

void TfrmMain::FillStatusRow(int slot)
{
    if (!PanelRow(slot))
        return;
    const TComData &d = *ComData;
    const hal::SlotSettings &s = d.Slots[std::size_t(slot)];
    QTableWidget *g1 = frmStatusPanel->StringGrid1;
    QTableWidget *g2 = frmStatusPanel->StringGrid2;
    const int row = slot + 1;
    if (s.LinkActive != '1') {
        TfrmStatusPanel::SetCell(g1, ColNo, row, QStringLiteral("----"));
        for (int c = ColMode; c < TfrmStatusPanel::Grid1Columns; ++c)
            TfrmStatusPanel::SetCell(g1, c, row, QString());
        for (int c = 0; c < TfrmStatusPanel::Grid2Columns; ++c)
            TfrmStatusPanel::SetCell(g2, c, row, QString());
        return;
    }
    TfrmStatusPanel::SetCell(g1, ColNo, row, QString::asprintf("%4d", slot));
    const auto set = [g1, row](int column, const QString &text) { TfrmStatusPanel::SetCell(g1, column, row, text); };
    if (s.Mode == 1) {
        const int stop = s.StopMode == 0 || s.StopMode == 1 ? 4 + s.StopMode : -1;
        set(ColMode, ModeCell(d, 1, stop));
        set(ColChannels, QString::number(s.PhaChannels));
        set(ColUnit, TimeUnitText(d, s.PhaTimeUnit, 8, 4));
        // In seconds: a large preset times 255 does not fit 32 bits.
        set(ColPreset, QString::number(int64_t(s.PresetTime) * hal::UnitFactor(s.PhaTimeUnit)));
        set(ColLow, QString::number(s.Lld));
        set(ColUld, QString::number(s.Uld));
        set(ColZero, QString::number(s.Zero));
    } else if (s.Mode == 2) {
        set(ColMode, ModeCell(d, 2, McsKindText(s.McsKind)));
        set(ColChannels, QString::number(s.McsChannels));
        set(ColUnit, TimeUnitText(d, s.McsDwellUnit, 0, hal::DwellUnitCount));
        set(ColPreset, QString::number(s.PresetSweeps));
        set(ColLow, QString::number(s.McsDwell));
        set(ColUld, QString());
        set(ColZero, QString());
    }
    ShowStartDate(slot);
    // The work window's header shows the preset of the selected instrument only.
    if (slot == d.CurSlot)
        ShowWorkPreset(TfrmStatusPanel::Cell(g1, ColPreset, row), TfrmStatusPanel::Cell(g1, ColUnit, row));
    if (MainForm)
        MainForm->UpdateDispItem(9);
}

void TfrmMain::ShowStartDate(int slot)
{
    if (!PanelRow(slot))
        return;
    const hal::SlotSettings &s = ComData->Slots[std::size_t(slot)];
    QString text;
    // A slot never started has no start date (its fields are zero): nothing is shown for it.
    if (s.LinkActive == '1' && hal::HasStartDate(s))
        text = QString::asprintf("%02d/%02d/%02d %02d:%02d:%02d", s.StartYear, s.StartMonth, s.StartDay, s.StartHour,
                                 s.StartMinute, s.StartSecond);
    if (s.LinkActive == '1' && !MissedNote(slot).isEmpty())
        text = MissedNote(slot);
    TfrmStatusPanel::SetCell(frmStatusPanel->StringGrid2, ColStartDate, slot + 1, text);
}

void TfrmMain::RefreshStatusTimes(int slot)
{
    if (!PanelRow(slot))
        return;
    const hal::SlotSettings &s = ComData->Slots[std::size_t(slot)];
    if (s.LinkActive != '1')
        return;
    QTableWidget *g2 = frmStatusPanel->StringGrid2;
    const int row = slot + 1;
    // A silent instrument: its state is not known.
    const QString state = Silence.Silent(slot) ? QStringLiteral("Silent")
                          : s.Running == 0             ? QStringLiteral("Done")
                                                       : QStringLiteral("Busy");
    TfrmStatusPanel::SetCell(g2, ColStatus, row, state);
    TfrmStatusPanel::SetCell(g2, ColLive, row, QString::number(s.LiveTime));
    TfrmStatusPanel::SetCell(g2, ColReal, row, QString::number(s.RealTime));
    TfrmStatusPanel::SetCell(g2, ColDead, row, QString::number(DeadTimes[std::size_t(slot)]));
}

void TfrmMain::DispStatusPanel1Click()
{
    if (!frmStatusPanel)
        return;
    for (int slot = FirstInstrument; slot <= LastInstrument; ++slot)
        FillStatusRow(slot);
    frmStatusPanel->show();
    frmStatusPanel->raise();
    frmStatusPanel->activateWindow();
}

void TfrmMain::ShowWorkPreset(const QString &preset, const QString &unit)
{
    if (TfrmWorkMain *work = WorkWindow()) {
        work->Label17->setText(preset);
        work->lblTUnit->setText(unit);
    }
}

// ---- hot keys ------------------------------------------------------------------------------------

void TfrmMain::keyReleaseEvent(QKeyEvent *event)
{
    // The controls pass on the keys they do not use, so the window sees these from any of them.
    if (!event->isAutoRepeat() && (event->key() == Qt::Key_F11 || event->key() == Qt::Key_F12)) {
        FormKeyUp(event->key(), event->modifiers());
        event->accept();
        return;
    }
    QMainWindow::keyReleaseEvent(event);
}

void TfrmMain::FormKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::ShiftModifier))
        return;
    if (key == Qt::Key_F11)
        ToggleErrorBeep();
    else if (key == Qt::Key_F12)
        SetNetTrafic();
}

void TfrmMain::ToggleErrorBeep()
{
    const auto beep = [this] {
        if (Seams.Beep)
            Seams.Beep(0);
    };
    if (ErrorBeep == 0) {
        ErrorBeep = 1;
        if (StatusBar1)
            StatusBar1->showMessage(QStringLiteral("Error beep mode"));
        beep();
        if (Seams.Sleep)
            Seams.Sleep(150);
        beep();
    } else {
        ErrorBeep = 0;
        if (StatusBar1)
            StatusBar1->clearMessage();
        beep();
    }
}

void TfrmMain::SetNetTrafic()
{
    if (!ComData)
        return;
    TSetNetTraficDlg dialog(this);
    // A stored pause the table lacks (the settings default, one set by hand) is shown by its
    // nearest entry and kept unless another entry is chosen.
    const int shown = NetTraficWait(ComData->Slots[0].LinkWait);
    dialog.cmbNetTrafic->setCurrentIndex(shown);
    win::CurrentPrompter().ExecModal(dialog);
    if (dialog.Accepted == 1 && dialog.cmbNetTrafic->currentIndex() != shown)
        ComData->Slots[0].LinkWait = NetTraficPause(dialog.cmbNetTrafic->currentIndex());
}

int TfrmMain::StoredStateSum() const
{
    int sum = 0;
    for (int slot = FirstInstrument; slot <= LastSlot; ++slot)
        if (ComData->Slots[std::size_t(slot)].LinkActive == '1')
            sum += ComData->Slots[std::size_t(slot)].Running;
    return sum;
}

int TfrmMain::SumSlotStates()
{
    if (!SumRunning && Link) {
        SumRunning = true;
        Enqueue([this](std::function<void()> done) {
            std::vector<TSlotPlan> plans;
            for (int slot = FirstInstrument; slot <= LastSlot; ++slot)
                if (ComData->Slots[std::size_t(slot)].LinkActive == '1')
                    plans.push_back(PlanOf(slot));
            TControlLink *steps = Steps.get();
            Link->Post<TStateSum>([steps, plans] { return steps->SumStates(plans); },
                                  [this, done](const TStateSum &r) {
                                      SumRunning = false;
                                      ++StateSums;
                                      for (const auto &[slot, state] : r.States) {
                                          hal::SlotSettings &s = ComData->Slots[std::size_t(slot)];
                                          ++StateAsked[std::size_t(slot)];
                                          Silence.Heard(slot, state >= 0);
                                          if (state < 0) {
                                              ErrBeep();
                                          } else if (s.LinkActive == '1') {
                                              // An instrument that does not answer keeps its
                                              // last state.
                                              s.Running = state;
                                              StateAnswered[std::size_t(slot)] = StateSums;
                                          }
                                      }
                                      // A link error: every instrument is closed and opened
                                      // again before anything else runs.
                                      if (r.Exception)
                                          ReconnectAllSlots();
                                      done();
                                  });
        });
    }
    return StoredStateSum();
}

} // namespace halmulti
