// TrendFiles.cpp - TfrmTrend: ROIMCS.INF (the Monitor page's settings) and the data files of the
// pages (save from memory, load into the MEM page).
#include "TrendUnit.h"

#include "ComUnit.h"
#include "DialogFilter.h"
#include "Forms.h"
#include "PathUtil.h"
#include "Prompter.h"
#include "RoiMcsFile.h"
#include "SaveFileDialog.h"
#include "SettingsFile.h"
#include "SharedTexts.h"
#include "UiTexts.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>

namespace halmon {
namespace {

// One filter, built once, serves both the save and the load file dialogs.
const QString DataFilter = hal::DialogFilter(QStringLiteral("ROIMCS data (*.RMC)|*.RMC|dat(*.dat)|*.dat|All(*.*)|*.*"));

void Warn(const QString &text)
{
    win::CurrentPrompter().MessageBox(win::MsgIcon::Warning, UiTextOf(UiText::BoxWarning), text, win::BtnOk);
}

} // namespace

// The settings file sits in ComData's StartDir, or in the current working directory when ComData
// is null.
QString TfrmTrend::InfPath() const
{
    return hal::JoinPath(ComData ? ComData->StartDir : QDir::currentPath(), QStringLiteral("ROIMCS.INF"));
}

// A missing file is created from the current Pages[0] values; a read failure sets the file aside
// and writes Pages[0] anew. Always returns 0, since write failures are only reported through
// NotifyMessage.
int TfrmTrend::LoadRoiMcsInf()
{
    const QString path = InfPath();
    if (!QFileInfo::exists(path)) {
        SaveRoiMcsInf();
        return 0;
    }
    QString why;
    if (!hal::ReadRoiMcsSettingsFile(path, Pages[0], &why)) {
        // The defaults stay; the file may still hold the user's settings, so it goes aside
        // before the defaults are written under its name.
        const QString detail = InfKeeper.SetAside(path, why);
        if (ComData)
            ComData->NotifyMessage(QStringLiteral("Open Inf. File load"),
                                   hal::SharedTextOf(hal::SharedText::ErrorOccurred) + QStringLiteral("\n\n") + detail,
                                   's');
        SaveRoiMcsInf();
    }
    return 0;
}

int TfrmTrend::SaveRoiMcsInf()
{
    const QString error = hal::SharedTextOf(hal::SharedText::ErrorOccurred);
    // A non-empty text from InfKeeper means the write is refused: nothing is written and -2 is
    // returned.
    if (const QString refused = InfKeeper.BeforeSave(InfPath()); !refused.isEmpty()) {
        if (ComData)
            ComData->NotifyMessage(QStringLiteral("Open Inf. File write"), error + QStringLiteral("\n\n") + refused,
                                   's');
        return -2;
    }
    // McaNumber is forced to 1 in Pages[0] before encoding, so the stored record always carries 1.
    Pages[0].McaNumber = 1;
    const auto image = hal::EncodeTrendRecord(Pages[0]);
    QString why;
    if (!hal::SaveFileReplacing(InfPath(), QByteArray(reinterpret_cast<const char *>(image.data()), int(image.size())),
                                &why)) {
        if (ComData)
            ComData->NotifyMessage(QStringLiteral("Open Inf. File write"),
                                   error + QStringLiteral("\n\n") + hal::SettingsWriteFailureText(InfPath(), why), 's');
        return -2;
    }
    return 0;
}

// Any page other than 1 maps to 0. The output is the page's header text followed by one line per
// step, with the step count capped at TrendSeriesLength even if the record's Count is larger.
bool TfrmTrend::WriteRoiMcsFile(const QString &path, int page)
{
    page = page == 1 ? 1 : 0;
    const hal::TrendPageRecord &p = Pages[std::size_t(page)];
    QByteArray out = hal::RoiMcsHeaderText(p);
    std::array<int32_t, hal::TrendRois> values{};
    const int count = std::min<int>(p.Count, TrendSeriesLength);
    for (int s = 0; s < count; ++s) {
        // RoiMcsSeries is indexed page, ROI, step, so one step's values across all ROIs are
        // gathered into values for its line.
        for (int r = 0; r < hal::TrendRois; ++r)
            values[std::size_t(r)] = RoiMcsSeries[std::size_t(page)][std::size_t(r)][std::size_t(s)];
        out += hal::RoiMcsStepLine(p, s, values.data());
    }
    return hal::SaveFileReplacing(path, out);
}

void TfrmTrend::SaveRoiMcsData()
{
    const auto written = [](const QString &chosen) { return hal::DefaultExtension(chosen, QStringLiteral(".RMC")); };
    const QString name = hal::AskSaveFileName(QStringLiteral("Save ROIMCS data"), LastSaveDir, DataFilter, written);
    if (name.isEmpty())
        return;
    // The last folder is remembered only once a name was chosen; a cancelled dialog leaves it
    // unchanged.
    LastSaveDir = QFileInfo(name).absolutePath();
    if (!WriteRoiMcsFile(name, CurrentPage))
        Warn(QStringLiteral("Can't save file !!"));
}

void TfrmTrend::LoadRoiMcsData()
{
    const QString name = win::CurrentPrompter().OpenFileName(QStringLiteral("Load ROIMCS data"), LastLoadDir, DataFilter);
    if (name.isEmpty())
        return;
    LastLoadDir = QFileInfo(name).absolutePath();
    LoadRoiMcsFile(name);
}

// On any status other than Ok the MEM page is left exactly as it was and false is returned.
bool TfrmTrend::LoadRoiMcsFile(const QString &path)
{
    const hal::RoiMcsReadResult r = hal::ReadRoiMcsFile(path);
    if (r.Status != hal::RoiMcsReadStatus::Ok) {
        Warn(QStringLiteral("Can't load file !!"));
        return false;
    }
    const hal::RoiMcsData &d = r.Data;
    // The MEM page starts from the defaults and the live slot's colours, as the Monitor page does.
    SetTrendDefaults(1);
    hal::TrendPageRecord &p = Pages[1];
    // Flags and series are zeroed first so no values from a previously loaded file remain in ROIs
    // or steps this file does not fill.
    RoiHasData[1].fill(0);
    RoiShown[1].fill(0);
    for (auto &s : RoiMcsSeries[1])
        s.fill(0);
    p.StartYear = d.Start.Year;
    p.StartMonth = d.Start.Month;
    p.StartDay = d.Start.Day;
    p.StartHour = d.Start.Hour;
    p.StartMinute = d.Start.Minute;
    p.StartSecond = d.Start.Second;
    // Out-of-range values are clamped, so a preset of 70000 is stored as 65535.
    p.Preset = uint16_t(std::clamp(d.Preset, 0, 65535));
    p.Count = uint16_t(std::clamp(d.Count, 0, TrendSeriesLength));
    p.RoiMode = int16_t(d.RoiMode);
    // The page's ROI limits are indexed from 1, the file's from 0: slot k takes file entry k - 1,
    // and slots beyond d.Rois are set to 0.
    for (int k = 1; k <= hal::TrendRois; ++k) {
        p.RoiLow[std::size_t(k)] = k <= d.Rois ? d.RoiLow[std::size_t(k - 1)] : int16_t(0);
        p.RoiHigh[std::size_t(k)] = k <= d.Rois ? d.RoiHigh[std::size_t(k - 1)] : int16_t(0);
    }
    for (std::size_t j = 0; j < d.Rows.size(); ++j)
        for (int c = 0; c < d.Rois; ++c)
            RoiMcsSeries[1][std::size_t(c)][j] = d.Rows[j][std::size_t(c)];
    // ROIs are marked as holding and showing data only when the file had at least one row.
    if (!d.Rows.empty())
        for (int c = 0; c < d.Rois; ++c)
            RoiHasData[1][std::size_t(c)] = RoiShown[1][std::size_t(c)] = 1;
    // Count is at least 1 before rounding up, so an empty file still gives a nonzero width; the
    // cursor starts in the middle.
    p.Points = hal::RoundUpSize(std::max<int>(p.Count, 1));
    CursorStep = p.Points / 2;
    ViewStart = 0;
    ViewWidth = std::max<int32_t>(p.Points, 1);
    Linear = p.VerticalScale != 99 ? 1 : 0;
    // The view switches to the MEM page before the labels, checks and plot are refreshed.
    CurrentPage = 1;
    DispMEM->setChecked(true);
    DispMonitor->setChecked(false);
    KeepCursorInRange();
    for (int item = 0; item <= 9; ++item)
        ShowTrendLabel(item);
    grpRoi->setTitle(QStringLiteral("MEM Information"));
    SyncTrendChecks();
    RedrawTrend();
    return true;
}

} // namespace halmon
