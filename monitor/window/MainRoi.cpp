// MainRoi.cpp - the main window: ROI editing, ROI attributes and ROI files.
#include "Main.h"

#include "ChngRColUnit.h"
#include "ComUnit.h"
#include "Forms.h"
#include "PathUtil.h"
#include "Prompter.h"
#include "RoiFile.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

namespace halmon {
namespace {

const QString RoiFilter = QStringLiteral("Roi File(*.roi)|*.roi|All(*.*)|*.*");

} // namespace

void TMainForm::ServeRoi()
{
    Serve("ROIAttr1", &TMainForm::ROIAttr1Click);
    Serve("ROIRead1", &TMainForm::ROIRead1Click);
    Serve("ROIWrite1", &TMainForm::ROIWrite1Click);
}

void TMainForm::ROIAttr1Click()
{
    if (!ComData)
        return;
    TChngRoiColDlg dlg(*ComData, this);
    dlg.setWindowTitle(Msg(73));
    dlg.Label1->setText(Msg(74));
    dlg.Slot = int16_t(ComData->CurSlot);
    win::CurrentPrompter().ExecModal(dlg);
    if (!dlg.Accepted)
        return;
    RedrawSPC();
    if (frmTrend) {
        frmTrend->LoadTrendRoiInfo(0);
        frmTrend->LoadTrendRoiInfo(1);
        frmTrend->RedrawTrend();
    }
}

void TMainForm::ROIRead1Click()
{
    if (!ComData)
        return;
    ReadROIFile(ComData->CurSlot);
    const int slot = std::clamp(ComData->CurSlot, 0, SlotCount - 1);
    ComData->Slots[std::size_t(slot)].RoiDisplay = 1;
    ComData->McaSetup.RoiDisplay = 1;
    CheckROIOnOff(1);
    ComData->RedrawAll = 1;
    RedrawSPC();
}

void TMainForm::ROIWrite1Click()
{
    if (ComData)
        WriteROIFile(ComData->CurSlot);
}

int TMainForm::ReadROIFile(int)
{
    TComData &d = *ComData;
    const QString name =
        win::CurrentPrompter().OpenFileName(QStringLiteral("Load KIVO format SPC ROI data"), QString(), RoiFilter);
    if (name.isEmpty())
        return 1;
    DataFileName = name;
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) {
        d.NotifyMessage(QStringLiteral("Open File error"), Msg(78), 'E');
        return -2;
    }
    const int slot = std::clamp(d.CurSlot, 0, SlotCount - 1);
    hal::SlotSettings &s = d.Slots[std::size_t(slot)];
    hal::DecodeRoiFile(f.read(hal::RoiFileSize), s);
    if (frmTrend) {
        hal::TrendPageRecord &p = frmTrend->Pages[0];
        for (int n = 1; n < hal::RoiCount; ++n) {
            p.RoiLow[std::size_t(n)] = s.RoiLow[std::size_t(n)];
            p.RoiHigh[std::size_t(n)] = s.RoiHigh[std::size_t(n)];
            p.RoiColor[std::size_t(n)] = s.RoiColor[std::size_t(n)];
        }
        for (int n = 0; n < hal::TrendRois; ++n) {
            frmTrend->RoiHasData[0][std::size_t(n)] = 1;
            frmTrend->RoiShown[0][std::size_t(n)] = 1;
        }
        frmTrend->SyncTrendChecks();
        frmTrend->RedrawTrendRois();
    }
    return 0;
}

int TMainForm::WriteROIFile(int)
{
    TComData &d = *ComData;
    QString name =
        win::CurrentPrompter().SaveFileName(QStringLiteral("Save KIVO format SPC Roi data"), QString(), RoiFilter);
    if (name.isEmpty())
        return 0;
    FileDialogs.LastWriteDir = QFileInfo(name).absolutePath();
    if (!QFileInfo(name).fileName().contains(QLatin1Char('.')))
        name += QStringLiteral(".roi");
    if (QFileInfo::exists(name) && !d.ConfirmMessage(Msg(81), Msg(80), 'X'))
        return -2;
    const int slot = std::clamp(d.CurSlot, 0, SlotCount - 1);
    if (!hal::SaveFileReplacing(name, hal::EncodeRoiFile(d.Slots[std::size_t(slot)]))) {
        d.NotifyMessage(QStringLiteral("Open File error"), Msg(79), 'E');
        return -2;
    }
    return 0;
}

} // namespace halmon
