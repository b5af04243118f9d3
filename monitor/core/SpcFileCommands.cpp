// SpcFileCommands.cpp - the widget-free core of the spectrum file commands.
#include "SpcFileCommands.h"

#include "ComUnit.h"
#include "DialogFilter.h"
#include "PathUtil.h"
#include "Prompter.h"
#include "SaveFileDialog.h"
#include "SpcFile.h"
#include "TextFile.h"

#include <QFileInfo>

#include <algorithm>

namespace halmon {
namespace {

// Open and save dialog filters (Qt notation of the design's "description|pattern" pairs).
const QString ReadFilter = hal::DialogFilter(QStringLiteral("Kivo Form(KIVO Data(*.DAT)|*.DAT|All(*.*)|*.*"));
const QString WriteFilter = hal::DialogFilter(QStringLiteral("Kivo Form(*.dat)|*.dat|All(*.*)|*.*"));

bool ValidSlot(int slot) { return slot >= 0 && slot < SlotCount; }

// The view of a freshly loaded file: all of it, cursor in the middle.
void ShowWholeFile(TComData &d, int slot)
{
    const int width = std::min(hal::MemoryChannels(d.Slots[slot]), hal::MaxChannels);
    ViewParams &v = d.Views[slot];
    v.Start = 0;
    v.Width = width;
    v.Cursor = width / 2;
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

} // namespace

int ReadSPCFile(TComData &d, int slot, const QString &path, std::string *reason)
{
    if (!ValidSlot(slot))
        return -1;
    hal::SpcReadResult r = hal::ReadSpcFile(path, d.Slots[slot], hal::GetText(d.McaSetup.Signature));
    if (reason)
        *reason = r.Reason;
    if (r.Status == hal::SpcReadStatus::NotSpcFile)
        d.NotifyMessage(FormatCheckCaption, FileTypeErrorText, 's');
    if (r.Status != hal::SpcReadStatus::Ok)
        return -1;
    d.Slots[slot] = r.Settings;
    std::copy(r.Counts.begin(), r.Counts.end(), d.Spectra[slot].begin());
    return 0;
}

int WriteSPCFile(TComData &d, const QString &path, int slot)
{
    if (!ValidSlot(slot))
        return -1;
    hal::SlotSettings &s = d.Slots[slot];
    const int shown = ValidSlot(d.CurSlot) ? d.CurSlot : slot;
    s.VerticalScale = d.Views[shown].Linear == 1 ? int16_t(d.VfsStep - 17) : int16_t(99);
    return hal::WriteSpcFile(path, s, d.Spectra[slot].data()) ? 0 : -1;
}

int ReadSPCFileDlg(TComData &d, SpcFileDialogState &state, int slot, const QString &title,
                   const QString &openErrorText)
{
    const QString name = win::CurrentPrompter().OpenFileName(title, state.LastReadDir, ReadFilter);
    if (name.isEmpty())
        return 1;
    state.CurrentFileName = name;
    state.LastReadDir = DirectoryOf(name);
    std::string reason;
    if (ReadSPCFile(d, slot, name, &reason) != 0) {
        // The text stands; the file and why are named under it.
        d.NotifyMessage(OpenFileCaption,
                        reason.empty() ? openErrorText
                                       : openErrorText + QStringLiteral("\n\n%1: %2.").arg(name, QString::fromStdString(reason)),
                        's');
        return -2;
    }
    TakeLocalColours(d, slot);
    d.SlotNames[slot] = name;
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
    if (withImage && QFileInfo::exists(bitmap) && !d.ConfirmMessage(BitmapSaveCaption, BitmapExistsText, 'w'))
        return 1;
    if (WriteSPCFile(d, name, slot) != 0) {
        d.NotifyMessage(SaveFailedCaption, SaveFailedText, 's');
        return -1;
    }
    if (withImage && saveImage)
        saveImage(bitmap);
    return 0;
}

int ReadClipFile(TComData &d, int slot, const QString &path)
{
    if (!ValidSlot(slot) || path.isEmpty() || !QFileInfo(path).isFile())
        return -1;
    if (ReadSPCFile(d, slot, path) != 0)
        return -1;
    d.Slots[slot].ColorIndex = d.McaSetup.ColorIndex;
    d.Slots[slot].CurrentRoi = 1;
    ShowWholeFile(d, slot);
    return 0;
}

QString TempSpcFilePath(const TComData &d, const QString &name) { return hal::JoinPath(d.StartDir, name); }

int WriteTempSPCFile(TComData &d, const QString &name)
{
    return WriteSPCFile(d, TempSpcFilePath(d, name), d.CurSlot);
}

int WriteAsciiFile(TComData &d, const QString &chosenName, int header, int oneColumn, int channelNumbers)
{
    const int slot = d.CurSlot;
    if (!ValidSlot(slot))
        return -1;
    const QString name = hal::AscSaveName(chosenName);
    const int end = hal::MemoryChannels(d.Slots[slot]);
    if (d.WriteTextFile(name, slot, header, oneColumn, channelNumbers, 0, end) != 0) {
        d.NotifyMessage(SaveFailedCaption, SaveFailedText, 's');
        return -1;
    }
    return 0;
}

int ReadAsciiFile(TComData &d, const QString &path)
{
    const int r = d.ReadTextFile(path, 0);
    if (r != 0)
        return r;
    hal::SlotSettings &s = d.Slots[0];
    TakeLocalColours(d, 0);
    s.RoiLow.fill(0);
    s.RoiHigh.fill(0);
    d.SlotNames[0] = path;
    d.SlotNames[7] = CommentSuffix(s);
    s.RoiDisplay = 0;
    ShowWholeFile(d, 0);
    return 0;
}

} // namespace halmon
