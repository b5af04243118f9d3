// SpcFileCommands.cpp - the widget-free core of the spectrum file commands.
#include "SpcFileCommands.h"

#include "ComUnit.h"
#include "DialogFilter.h"
#include "PathUtil.h"
#include "Prompter.h"
#include "SaveFileDialog.h"
#include "SpcFile.h"
#include "TextFile.h"
#include "UiTexts.h"

#include <QFileInfo>

#include <algorithm>

namespace halmon {
namespace {

// Open and save dialog filters (Qt notation of the design's "description|pattern" pairs).
const QString ReadFilter = hal::DialogFilter(QStringLiteral("Kivo Form(KIVO Data(*.DAT)|*.DAT|All(*.*)|*.*"));
const QString WriteFilter = hal::DialogFilter(QStringLiteral("Kivo Form(*.dat)|*.dat|All(*.*)|*.*"));

// Slot numbers run from 0 to SlotCount - 1; every public entry point checks them before indexing
// d.Slots.
bool ValidSlot(int slot) { return slot >= 0 && slot < SlotCount; }

// The view of a freshly loaded file: all of it, cursor in the middle.
void ShowWholeFile(TComData &d, int slot)
{
    // The view width is the slot's memory size capped at hal::MaxChannels; for example, 1024
    // channels under the cap gives Start 0, Width 1024, Cursor 512.
    const int width = std::min(hal::MemoryChannels(d.Slots[slot]), hal::MaxChannels);
    ViewParams &v = d.Views[slot];
    v.Start = 0;
    v.Width = width;
    v.Cursor = width / 2;
    // The shared ViewStart/ViewWidth follow the slot's own view, and RedrawAll with CurSlot makes
    // this slot the one drawn in full next.
    d.ViewStart = 0;
    d.ViewWidth = width;
    d.RedrawAll = 1;
    d.CurSlot = slot;
}

// McaSetup's ColorIndex and the two bytes after it (RefreshBeep, RightButtonFunc) replace the
// slot's: a file brings the colours and mouse habits of the machine that wrote it.
void TakeLocalColours(TComData &d, int slot)
{
    hal::SlotSettings &s = d.Slots[slot];
    s.ColorIndex = d.McaSetup.ColorIndex;
    s.RefreshBeep = d.McaSetup.RefreshBeep;
    s.RightButtonFunc = d.McaSetup.RightButtonFunc;
}

QString CommentSuffix(const hal::SlotSettings &s)
{
    return QStringLiteral(" , ") + QString::fromStdString(hal::GetText(s.Comment));
}

QString DirectoryOf(const QString &path) { return QFileInfo(path).absolutePath(); }

// Why the binary reader refused a file, in the interface's language.
QString SpcRefusalReason(const QString &path, const hal::SpcReadResult &r)
{
    // Statuses with a detail fill the text's placeholder; OpenFailed (and Ok, which never reaches
    // here) fall through to the folder, device or system reason.
    switch (r.Status) {
    case hal::SpcReadStatus::NotSpcFile:
        return UiTextOf(UiText::WhyNotSpcFile).arg(r.Detail);
    case hal::SpcReadStatus::ShortHeader:
        return UiTextOf(UiText::WhySpcShortHeader).arg(r.Detail);
    case hal::SpcReadStatus::BadChannelCount:
        return UiTextOf(UiText::WhySpcChannels).arg(r.Detail);
    case hal::SpcReadStatus::OpenFailed:
    case hal::SpcReadStatus::Ok:
        break;
    }
    return OpenFailureReason(path, QString::fromStdString(r.Reason));
}

// Why the text reader refused a file, in the interface's language.
QString TextRefusalReason(const QString &path, const hal::TextReadResult &r)
{
    // Same scheme as SpcRefusalReason: each format problem has its own text, and None falls
    // through to the open-failure reason.
    switch (r.Problem) {
    case hal::TextFormatProblem::ShortHeader:
        return UiTextOf(UiText::WhyTextShortHeader).arg(r.Detail);
    case hal::TextFormatProblem::NoEndCh:
        return UiTextOf(UiText::WhyTextNoEndCh);
    case hal::TextFormatProblem::EndChRange:
        return UiTextOf(UiText::WhyTextEndCh).arg(r.Detail);
    case hal::TextFormatProblem::TenColumns:
        return UiTextOf(UiText::WhyTextTenColumns);
    case hal::TextFormatProblem::NoComma:
        return UiTextOf(UiText::WhyTextNoComma).arg(r.Detail);
    case hal::TextFormatProblem::None:
        break;
    }
    return OpenFailureReason(path, QString::fromStdString(r.Reason));
}

} // namespace

QString FileAndReason(const QString &path, const QString &why) { return UiTextOf(UiText::FileAndWhy).arg(path, why); }

QString OpenFailureReason(const QString &path, const QString &systemWhy)
{
    // A folder is checked first; a path that exists but is not a regular file (device, FIFO) gets
    // its own text; anything else, a missing file included, keeps the system's reason.
    const QFileInfo info(path);
    if (info.isDir())
        return UiTextOf(UiText::WhyFolder);
    if (info.exists() && !info.isFile())
        return UiTextOf(UiText::WhyNotRegular);
    return systemWhy;
}

void ShowReadNotice(TComData &d, const QString &notice)
{
    if (!notice.isEmpty())
        d.NotifyMessage(OpenFileCaption, notice, 'W');
}

int ReadSPCFile(TComData &d, int slot, const QString &path, QString *problem, QString *notice)
{
    if (!ValidSlot(slot))
        return -1;
    // The reader works on a copy result; the slot is assigned only after Ok, so a refused file
    // leaves the slot unchanged.
    hal::SpcReadResult r = hal::ReadSpcFile(path, d.Slots[slot], hal::GetText(d.McaSetup.Signature));
    if (r.Status != hal::SpcReadStatus::Ok) {
        if (problem)
            *problem = FileAndReason(path, SpcRefusalReason(path, r));
        return -1;
    }
    d.Slots[slot] = r.Settings;
    std::copy(r.Counts.begin(), r.Counts.end(), d.Spectra[slot].begin());
    if (notice)
        *notice = r.CountsRead < r.Channels
                      ? UiTextOf(UiText::SpcFileShort).arg(path).arg(r.CountsRead).arg(r.Channels - 1)
                      : QString();
    return 0;
}

int WriteSPCFile(TComData &d, const QString &path, int slot, QString *why)
{
    if (!ValidSlot(slot))
        return -1;
    hal::SlotSettings &s = d.Slots[slot];
    const int shown = ValidSlot(d.CurSlot) ? d.CurSlot : slot;
    // The scale comes from the displayed slot's view, or from this slot's when CurSlot is out of
    // range; for example, linear with VfsStep 20 stores 3.
    s.VerticalScale = d.Views[shown].Linear == 1 ? int16_t(d.VfsStep - 17) : int16_t(99);
    return hal::WriteSpcFile(path, s, d.Spectra[slot].data(), why) ? 0 : -1;
}

int ReadSPCFileDlg(TComData &d, SpcFileDialogState &state, int slot, const QString &title,
                   const QString &openErrorText, QString *notice)
{
    const QString name = win::CurrentPrompter().OpenFileName(title, state.LastReadDir, ReadFilter);
    // A cancelled dialog returns 1 and leaves the remembered folders unchanged.
    if (name.isEmpty())
        return 1;
    // The name and folder are remembered even when the read then fails.
    state.CurrentFileName = name;
    state.LastReadDir = DirectoryOf(name);
    QString problem;
    if (ReadSPCFile(d, slot, name, &problem, notice) != 0) {
        // One box: the design's text, then the file and why.
        d.NotifyMessage(OpenFileCaption, openErrorText + QStringLiteral("\n\n") + problem, 's');
        return -2;
    }
    TakeLocalColours(d, slot);
    d.SlotNames[slot] = name;
    // The overlap slot 7 keeps the current view, ROI and displayed slot; any other slot puts its
    // comment suffix into SlotNames[7] and becomes displayed.
    if (slot != 7) {
        d.Slots[slot].CurrentRoi = 1;
        d.SlotNames[7] = CommentSuffix(d.Slots[slot]);
        ShowWholeFile(d, slot);
    }
    return 0;
}

int WriteSPCFileDlg(TComData &d, SpcFileDialogState &state, int slot,
                    const std::function<bool(const QString &)> &saveImage)
{
    // The question before replacing is about the file written: the name with ".dat" added.
    const QString name = hal::AskSaveFileName(SaveDialogTitle, state.LastWriteDir, WriteFilter, hal::SpcSaveName);
    if (name.isEmpty())
        return 1;
    state.LastWriteDir = DirectoryOf(name);
    const bool withImage = d.McaSetup.ImageWrite == '1';
    const QString bitmap = hal::SpcBitmapName(name);
    // Refusing to overwrite the picture returns 1 before the spectrum file is touched.
    if (withImage && QFileInfo::exists(bitmap) && !d.ConfirmMessage(BitmapSaveCaption, BitmapExistsText, 'w'))
        return 1;
    QString why;
    if (WriteSPCFile(d, name, slot, &why) != 0) {
        ReportSaveFailure(d, name, why);
        return -1;
    }
    // The picture follows only a successful spectrum write, and saveImage's result is not checked.
    if (withImage && saveImage)
        saveImage(bitmap);
    return 0;
}

int ReadClipFile(TComData &d, int slot, const QString &path, QString *problem)
{
    if (!ValidSlot(slot) || path.isEmpty())
        return -1;
    if (ReadSPCFile(d, slot, path, problem) != 0)
        return -1;
    // Unlike the dialog read, only ColorIndex is taken from McaSetup, and the slot's name is left
    // unchanged.
    d.Slots[slot].ColorIndex = d.McaSetup.ColorIndex;
    d.Slots[slot].CurrentRoi = 1;
    ShowWholeFile(d, slot);
    return 0;
}

QString TempSpcFilePath(const TComData &d, const QString &name) { return hal::JoinPath(d.StartDir, name); }

int WriteTempSPCFile(TComData &d, const QString &name)
{
    // An out-of-range CurSlot makes WriteSPCFile return -1 without writing.
    return WriteSPCFile(d, TempSpcFilePath(d, name), d.CurSlot);
}

void ReportSaveFailure(TComData &d, const QString &path, const QString &why)
{
    d.NotifyMessage(SaveFailedCaption,
                    SaveFailedText + QStringLiteral("\n\n") + UiTextOf(UiText::FileNotSaved).arg(path, why), 's');
}

int WriteAsciiFile(TComData &d, const QString &chosenName, int header, int oneColumn, int channelNumbers)
{
    const int slot = d.CurSlot;
    if (!ValidSlot(slot))
        return -1;
    const QString name = hal::AscSaveName(chosenName);
    const int end = hal::MemoryChannels(d.Slots[slot]);
    const auto file = d.TextFileWrite(name, slot, header, oneColumn, channelNumbers, 0, end);
    // When TextFileWrite yields no file, a default-constructed outcome stands in for the write and
    // is reported like any other failure.
    const hal::FileWriteOutcome outcome = file ? hal::WriteFileNow(*file) : hal::FileWriteOutcome{};
    if (!outcome.Written) {
        ReportSaveFailure(d, name, outcome.Reason);
        return -1;
    }
    return 0;
}

int ReadAsciiFile(TComData &d, const QString &path, const QString &openErrorText)
{
    hal::TextReadResult r = hal::ReadTextSpectrum(path, d.McaSetup);
    if (r.Status != hal::TextReadStatus::Ok) {
        const QString problem = FileAndReason(path, TextRefusalReason(path, r));
        // Only a file that could not be opened gets the design's open-error text; a file of the
        // wrong form gets a plain box with TextFormatText.
        if (r.Status == hal::TextReadStatus::OpenFailed)
            d.NotifyMessage(OpenFileCaption, openErrorText + QStringLiteral("\n\n") + problem, 's');
        else
            win::CurrentPrompter().MessageBox(win::MsgIcon::None, QString(),
                                              TextFormatText + QStringLiteral("\n\n") + problem, win::BtnOk);
        return -1;
    }
    // The text read always goes to work slot 0, whatever slot is displayed.
    hal::SlotSettings &s = d.Slots[0];
    s = r.Settings;
    std::copy(r.Counts.begin(), r.Counts.end(), d.Spectra[0].begin());
    TakeLocalColours(d, 0);
    // The file's ROIs are cleared, and with them the ROI display, so no ranges carry over from the
    // writing machine.
    s.RoiLow.fill(0);
    s.RoiHigh.fill(0);
    d.SlotNames[0] = path;
    d.SlotNames[7] = CommentSuffix(s);
    s.RoiDisplay = 0;
    ShowWholeFile(d, 0);
    return 0;
}

} // namespace halmon
