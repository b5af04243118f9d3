// SpcFileCommands.h - what the main window's spectrum file commands do, without their widgets:
// read a binary spectrum file into a display slot with the checks and messages, write a slot,
// the open and save dialogs (through the Prompter), the picture name beside a saved file, the
// temporary spectrum files for the outside programs and the clipboard, and the text file
// commands. The main window calls these and then redraws, lays out and sets its controls.
#pragma once

#include "ClipFile.h"

#include <QString>
#include <functional>
#include <string>

namespace halmon {

class TComData;

// Folders and the current file name the file dialogs remember between calls.
struct SpcFileDialogState {
    QString CurrentFileName;   // the last file read through the open dialog
    QString LastReadDir;       // start folder of the next open dialog
    QString LastWriteDir;      // start folder of the next save dialog
};

// Captions and texts of the file commands.
inline const QString FormatCheckCaption = QStringLiteral("Kivo: File Format Check");
inline const QString FileTypeErrorText = QStringLiteral("File type error!");
inline const QString OpenFileCaption = QStringLiteral("Open File");
inline const QString ReadDialogTitle = QStringLiteral("Load KIVO format SPC data");
inline const QString SaveDialogTitle = QStringLiteral("Save KIVO format SPC data");
inline const QString BitmapSaveCaption = QStringLiteral("Bitmap File Save");
inline const QString BitmapExistsText = QStringLiteral("The same Bitmap file exists.Do you overwrite?");
inline const QString SaveFailedCaption = QStringLiteral("Save File");
inline const QString SaveFailedText = QStringLiteral("The error occurred!");
inline const QString TextFormatText = QStringLiteral("The format of data is different !");
inline const QString ClipTempFile = QStringLiteral("cliptemp.dat");

// Reads a binary spectrum file into display slot `slot` (0..7). 0 on success: the slot's record
// and spectrum (all 8192 channels, zero past the file's count) are replaced. -1 on any error, and
// the slot is then unchanged. Nothing is shown here: `problem` (optional) gets the file's name and
// why it was refused, in the interface's language; `notice` (optional) gets, for a file read that
// ends before its last channel, which counts were missing (empty otherwise). The callers show
// them once the window shows the file.
int ReadSPCFile(TComData &d, int slot, const QString &path, QString *problem = nullptr, QString *notice = nullptr);

// "<file>: <why>." for a message about a file that was not read or written.
QString FileAndReason(const QString &path, const QString &why);
// Why a file could not be opened for reading, in the interface's language: a folder, a device or
// FIFO, or the system's reason `systemWhy`.
QString OpenFailureReason(const QString &path, const QString &systemWhy);

// Writes display slot `slot` as a binary spectrum file after refreshing its VerticalScale from
// the displayed view (VfsStep - 17 when linear, 99 when logarithmic). 0 written; -1 when the
// slot is out of range or the file could not be written completely (an old file is intact).
// `why` (optional) gets the system's reason of a failure.
int WriteSPCFile(TComData &d, const QString &path, int slot, QString *why = nullptr);

// The open dialog and the read: 0 read, 1 cancelled, -2 read error (reported in one box with
// "Open File", `openErrorText` (message 78 of the message table), the file and why). On success the slot takes McaSetup's
// colours, RefreshBeep and RightButtonFunc and the file's path as its name; unless it is the
// overlap slot 7 it also gets CurrentRoi 1, the view of the whole file with the cursor in the
// middle, the comment as the name suffix, and becomes the displayed slot (RedrawAll set).
// `notice` gets what ReadSPCFile says of a file that ends early; the caller shows it.
int ReadSPCFileDlg(TComData &d, SpcFileDialogState &state, int slot, const QString &title,
                   const QString &openErrorText, QString *notice = nullptr);
// Shows what a read said of a file that ends early (nothing when `notice` is empty).
void ShowReadNotice(TComData &d, const QString &notice);

// The save dialog and the write of display slot `slot`: 0 written, 1 cancelled or the bitmap
// overwrite refused (nothing written), -1 the write failed (reported with "Save File" / "The
// error occurred!", the file and why). With McaSetup.ImageWrite '1' the picture goes to SpcBitmapName of the chosen
// name through `saveImage` (the main window's picture writer) after the spectrum file.
int WriteSPCFileDlg(TComData &d, SpcFileDialogState &state, int slot,
                    const std::function<bool(const QString &)> &saveImage);

// The clipboard's reference to a spectrum file, shared with the controller (ClipFile.h).
using hal::ClipFileText;
using hal::ParseClipFileText;
// A pasted spectrum file read into `slot`: it takes McaSetup's colours, ROI 1 becomes current and
// the whole file is shown. Only a regular file is opened. 0 read, -1 not read (slot unchanged);
// `problem` as for ReadSPCFile.
int ReadClipFile(TComData &d, int slot, const QString &path, QString *problem = nullptr);

// Path of a temporary spectrum file in the start directory (AnaTemp.dat, prttemp.dat, ...).
QString TempSpcFilePath(const TComData &d, const QString &name);
// Writes the displayed slot to TempSpcFilePath(name); WriteSPCFile's result.
int WriteTempSPCFile(TComData &d, const QString &name);

// The text file write of the displayed slot after the output-options dialog: the name gets the
// extension ".asc" (replacing one its last component has), channels 0 .. the slot's memory size.
// 0 written; -1 failed, reported with "Save File" / "The error occurred!", the file and why.
// The report of a save that failed: "Save File" / "The error occurred!", then the file and why.
void ReportSaveFailure(TComData &d, const QString &path, const QString &why);

int WriteAsciiFile(TComData &d, const QString &chosenName, int header, int oneColumn, int channelNumbers);

// The text file read into the work slot 0: on success the slot takes McaSetup's colours,
// RefreshBeep and RightButtonFunc, loses its ROIs and ROI display, is named after the path with
// the comment as the name suffix, gets the view of the whole file and becomes the displayed slot.
// 0 read; -1 not read (slot unchanged), reported in one box with the file and why: a file that
// cannot be opened (a folder, a device, a FIFO, no permission) with "Open File" and
// `openErrorText`, a file of another form with "The format of data is different !".
int ReadAsciiFile(TComData &d, const QString &path, const QString &openErrorText);

} // namespace halmon
