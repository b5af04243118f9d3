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
inline const QString ClipTempFile = QStringLiteral("cliptemp.dat");

// Reads a binary spectrum file into display slot `slot` (0..7). 0 on success: the slot's record
// and spectrum (all 8192 channels, zero past the file's count) are replaced. -1 on any error, and
// the slot is then unchanged; a file that is neither signed nor of a raw-layout size is reported
// with "Kivo: File Format Check" / "File type error!", other refusals are left to the caller.
// `reason` (optional) receives why a file was refused.
int ReadSPCFile(TComData &d, int slot, const QString &path, std::string *reason = nullptr);

// Writes display slot `slot` as a binary spectrum file after refreshing its VerticalScale from
// the displayed view (VfsStep - 17 when linear, 99 when logarithmic). 0 written; -1 when the
// slot is out of range or the file could not be written completely (an old file is intact).
int WriteSPCFile(TComData &d, const QString &path, int slot);

// The open dialog and the read: 0 read, 1 cancelled, -2 read error (reported with "Open File"
// and `openErrorText`, message 78 of the message table). On success the slot takes McaSetup's
// colours, RefreshBeep and RightButtonFunc and the file's path as its name; unless it is the
// overlap slot 7 it also gets CurrentRoi 1, the view of the whole file with the cursor in the
// middle, the comment as the name suffix, and becomes the displayed slot (RedrawAll set).
int ReadSPCFileDlg(TComData &d, SpcFileDialogState &state, int slot, const QString &title,
                   const QString &openErrorText);

// The save dialog and the write of display slot `slot`: 0 written, 1 cancelled or the bitmap
// overwrite refused (nothing written), -1 the write failed (reported with "Save File" / "The
// error occurred!"). With McaSetup.ImageWrite '1' the picture goes to SpcBitmapName of the chosen
// name through `saveImage` (the main window's picture writer) after the spectrum file.
int WriteSPCFileDlg(TComData &d, SpcFileDialogState &state, int slot,
                    const std::function<bool(const QString &)> &saveImage);

// The clipboard's reference to a spectrum file, shared with the controller (ClipFile.h).
using hal::ClipFileText;
using hal::ParseClipFileText;
// A pasted spectrum file read into `slot`: it takes McaSetup's colours, ROI 1 becomes current and
// the whole file is shown. Only a regular file is opened. 0 read, -1 not read (slot unchanged).
int ReadClipFile(TComData &d, int slot, const QString &path);

// Path of a temporary spectrum file in the start directory (AnaTemp.dat, prttemp.dat, ...).
QString TempSpcFilePath(const TComData &d, const QString &name);
// Writes the displayed slot to TempSpcFilePath(name); WriteSPCFile's result.
int WriteTempSPCFile(TComData &d, const QString &name);

// The text file write of the displayed slot after the output-options dialog: the name gets the
// extension ".asc" (replacing one its last component has), channels 0 .. the slot's memory size.
// 0 written; -1 failed, reported with "Save File" / "The error occurred!".
int WriteAsciiFile(TComData &d, const QString &chosenName, int header, int oneColumn, int channelNumbers);

// The text file read into the work slot 0: on success the slot takes McaSetup's colours,
// RefreshBeep and RightButtonFunc, loses its ROIs and ROI display, is named after the path with
// the comment as the name suffix, gets the view of the whole file and becomes the displayed slot.
// ReadTextFile's result.
int ReadAsciiFile(TComData &d, const QString &path);

} // namespace halmon
