// MainSave.cpp - TfrmMain: the batch save of every connected instrument's display spectrum, one
// file per instrument named "<save folder>/<base name>.#nn", as a binary spectrum file or, when
// the typed name ends in ".asc", a text spectrum file. A machine on Timer2 takes one step per
// tick: the comment and path grids, the name question, then the writing. STOPREAD.TMP is
// writable from its start to its end.
#include "MainUnit.h"

#include "ComDataUnit.h"
#include "EncodedLengthLimit.h"
#include "PathUtil.h"
#include "Prompter.h"
#include "SetCommentUnit.h"
#include "SpcFile.h"

#include <QStringList>

namespace halmulti {

namespace {

constexpr int NameBytes = 15; // ConnRecord.FileName before its NUL
constexpr int EndStep = 13;   // steps from here on do nothing

bool AnyConnected(const TComData &d)
{
    for (int slot = FirstInstrument; slot <= LastSlot; ++slot)
        if (d.Slots[std::size_t(slot)].LinkActive == '1')
            return true;
    return false;
}

// The folder of a slot's files: its save path, StartDir when empty, relative to StartDir.
QString SaveFolder(const TComData &d, int slot)
{
    const QString path = QString::fromStdString(hal::GetText(d.ConnRecords[std::size_t(slot)].SavePath));
    if (path.isEmpty())
        return d.StartDir;
    return hal::IsAbsolutePath(path) ? path : hal::JoinPath(d.StartDir, path);
}

} // namespace

void TfrmMain::SaveFiles1Click() { StartSave(0); }
void TfrmMain::QuickSaveFiles1Click() { StartSave(5); }

void TfrmMain::StartSave(int step)
{
    SaveStep = step;
    Timer2.start();
}

void TfrmMain::SetFileComment1Click() { RunSetComment(0); }
void TfrmMain::SetFilePath1Click() { RunSetComment(1); }

bool TfrmMain::RunSetComment(int pathMode)
{
    if (!ComData)
        return false;
    TfrmSetComment dlg(*ComData, this);
    dlg.PathMode = pathMode;
    dlg.FormShow();
    win::CurrentPrompter().ExecModal(dlg);
    return dlg.Result == 1;
}

void TfrmMain::Timer2Timer()
{
    if (!ComData) {
        Timer2.stop();
        return;
    }
    TComData &d = *ComData;
    int step = SaveStep;
    switch (step) {
    case 0:
    case 5:
        if (!AnyConnected(d)) {
            Timer2.stop();
            step = EndStep;
            win::CurrentPrompter().MessageBox(win::MsgIcon::Question, QStringLiteral("Confirm"),
                                              QStringLiteral("All OffLine !!"), win::BtnYes);
        }
        break;
    case 1:
    case 6:
        d.SetStopReadWritable();
        break;
    case 3:
    case 4:
        Timer2.stop();
        if (!RunSetComment(step == 3 ? 0 : 1)) {
            d.SetStopReadReadOnly();
            step = EndStep;
            break;
        }
        if (step == 4)
            step += 3;
        Timer2.start();
        break;
    case 10:
        SaveBinary = 1;
        Timer2.stop();
        if (!AskSaveName()) {
            d.SetStopReadReadOnly();
            step = EndStep;
            break;
        }
        Timer2.start();
        break;
    case 12:
        Timer2.stop();
        WriteSaveFiles();
        d.SetStopReadReadOnly();
        break;
    default:
        if (step >= EndStep)
            Timer2.stop();
        break;
    }
    SaveStep = step + 1;
}

bool TfrmMain::AskSaveName()
{
    TComData &d = *ComData;
    QString answer = QString::fromStdString(hal::GetText(d.ConnRecords[0].FileName));
    for (;;) {
        if (!win::CurrentPrompter().InputQuery(QStringLiteral("Input Box"),
                                               QStringLiteral("保存データファイル名［1～15 char.］"), answer))
            return false;
        // The kind comes from the whole answer; the base name from its first 15 bytes up to the
        // first '.'.
        const QString kept = hal::FitEncodedLength(answer, NameBytes);
        const QString base = kept.left(kept.indexOf(QLatin1Char('.')));
        if (!base.isEmpty() && !answer.contains(QLatin1Char('/'))) {
            SaveBinary = answer.endsWith(QLatin1String(".asc")) ? 0 : 1;
            hal::SetText(d.ConnRecords[0].FileName, base.toStdString());
            return true;
        }
        win::CurrentPrompter().MessageBox(win::MsgIcon::Warning, QStringLiteral("Input Box"),
                                          QStringLiteral("The file name needs 1 to 15 characters before its first '.', "
                                                         "and no '/'."),
                                          win::BtnOk);
    }
}

void TfrmMain::WriteSaveFiles()
{
    TComData &d = *ComData;
    const QString base = QString::fromStdString(hal::GetText(d.ConnRecords[0].FileName));
    QStringList failed;
    for (int slot = FirstInstrument; slot <= LastSlot; ++slot) {
        hal::SlotSettings &s = d.Slots[std::size_t(slot)];
        if (s.LinkActive != '1')
            continue;
        const QString path = hal::JoinPath(SaveFolder(d, slot), base + QStringLiteral(".#%1").arg(slot, 2, 10, QLatin1Char('0')));
        bool ok;
        if (SaveBinary == 1) {
            // Channels 0 and 1 carry the times in every mode; the display keeps them.
            Spectrum &counts = d.Spectra[std::size_t(slot)];
            counts[0] = s.LiveTime;
            counts[1] = s.RealTime;
            ok = hal::WriteSpcFile(path, s, counts.data());
        } else {
            ok = d.WriteAsciiSpectrum(path, slot, true, true, true, 0, hal::MemoryChannels(s)) >= 0;
        }
        if (!ok)
            failed << QStringLiteral("#%1  %2").arg(slot, 2, 10, QLatin1Char('0')).arg(path);
    }
    if (!failed.isEmpty())
        win::CurrentPrompter().MessageBox(win::MsgIcon::Warning, QStringLiteral("Save Files"),
                                          QStringLiteral("These files could not be written:\n") + failed.join(QLatin1Char('\n')),
                                          win::BtnOk);
}

} // namespace halmulti
