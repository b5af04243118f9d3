// UiTexts.h - texts of the monitor's windows that the design fixed in one language (a readout's
// English caption in the Japanese interface, a Japanese question in the English one). Each has a
// line of the language file after the existing ones (line 241 is text 0) and falls back to the
// design's own text where a language file lacks the line, so every older language file still
// shows what it showed.
#pragma once

#include "LanguageFile.h"

#include <QString>

#include <vector>

namespace halmon {

enum class UiText {
    ChLabel,            // the channel readout's caption, "Ch:"
    CountLabel,         // "Count:"
    EnergyLabel,        // "Energy:"
    AsciiFileRead,      // File > ASCII File Read...
    AsciiFileWrite,     // File > Write > ASCII File Write...
    ImageWrite,         // File > Image Write
    DispRoiMcs,         // Misc > Disp ROIMCS...
    RoiMcsSaveCaption,  // the ROI-MCS STOP question: its caption ...
    RoiMcsSaveQuestion, // ... and its text
    PeakFitLinear,      // the peak search's fit choices: 1 ...
    PeakFitOnePoint,    // ... 2 ...
    PeakFitHint,        // ... and their hint
    McaRealItem, // Setup MCA: real time stop
    McaLiveItem, // Setup MCA: live time stop
    McaSweepFactor, // Setup MCA: label of the sweep factor
    McaLld, // Setup MCA: label of the lower level
    McaUld, // Setup MCA: label of the upper level
    McaZero, // Setup MCA: label of the zero
    EcalChnSet, // Calibration: take the cursor channel
    EcalMReadTitle, // 20 point calibration: caption of the read dialog
    EcalMWriteTitle, // 20 point calibration: caption of the write dialog
    UsrEngTitle, // Caption of the user energy table
    UsrEngFileLabel, // User energy table: label of the file name
    UsrEngFileHint, // User energy table: hint of the file name
    UsrEngCheckDate, // User energy table: label of the last check date
    UsrEngStd, // User energy table: label of a standard energy (%1 its number)
    UsrEngRefer, // User energy table: choose a file
    UsrEngReferHint, // User energy table: hint of the file choice
    UsrEngOkHint, // User energy table: hint of OK
    UsrEngReadTitle, // User energy table: caption of the read dialog
    UsrEngWriteTitle, // User energy table: caption of the write dialog
    JobFile, // Job window: file menu
    JobLoad, // Job window: load a job file
    JobSave, // Job window: save the job file
    JobEnd, // Job window: close the window
    JobSetup, // Job window: setup menu
    JobOpenPath, // Job window: set the file paths
    JobChange, // Job window: change button
    JobInsert, // Job window: insert button
    JobDelete, // Job window: delete button
    JobAllClear, // Job window: all clear button
    JobStart, // Job window: start button
    JobStop, // Job window: stop button
    JobChangeHint, // Job window: hint of change
    JobInsertHint, // Job window: hint of insert
    JobDeleteHint, // Job window: hint of delete
    JobAllClearHint, // Job window: hint of all clear
    JobStartHint, // Job window: hint of start
    JobStopHint, // Job window: hint of stop
    JobSetupGroup, // Job window: title of the job group
    JobStatusGroup, // Job window: title of the status group
    JobLoopGroup, // Job window: title of the loop group
    JobNumLength, // Job window: label of the number length
    JobParamGroup, // Job window: title of the parameter group
    JobLoadTitle, // Job window: caption of the load dialog
    JobSaveTitle, // Job window: caption of the save dialog
    RmcsTitle, // Caption of the ROI-MCS set-up
    RmcsPreset, // ROI-MCS set-up: label of the preset time
    RmcsTimeUnit, // ROI-MCS set-up: label of the time unit
    RmcsMeasCount, // ROI-MCS set-up: label of the measurement count
    RmcsFileName, // ROI-MCS set-up: label of the file name
    RmcsFileHint, // ROI-MCS set-up: hint of the file name
    RmcsRefer, // ROI-MCS set-up: choose the folder
    RmcsPath, // ROI-MCS set-up: label of the save folder
    RmcsStopMode, // ROI-MCS set-up: title of the stop mode group
    RmcsRoiMode, // ROI-MCS set-up: title of the ROI mode group
    RmcsClearMode, // ROI-MCS set-up: title of the data clear group
    RmcsContinue, // ROI-MCS set-up: keep the data between steps
    ClearText, // Clear the data
    RmcsMcaSave, // ROI-MCS set-up: save the spectrum of each step
    RealText, // Real time stop
    LiveText, // Live time stop
    RmcsPathTitle, // Caption of the ROI-MCS path dialog
    RmcsPathName, // ROI-MCS path: label of the path
    RmcsPathRefer, // ROI-MCS path: choose the folder
    RmcsPathGroup, // ROI-MCS path: title of the path group
    RmcsPathFile, // ROI-MCS path: label of the file name
    RmcsPathCapacity, // ROI-MCS path: label of the capacity
    RmcsPathUsed, // ROI-MCS path: label of the used space
    RmcsPathFree, // ROI-MCS path: label of the free space
    TrendTitle, // Caption of the trend window
    TrendFile, // Trend window: file menu
    TrendFileRead, // Trend window: read a ROI-MCS file
    TrendFileWrite, // Trend window: write a ROI-MCS file
    TrendDispMonitor, // Trend window: show the measured trend
    TrendDispMem, // Trend window: show the trend read from a file
    TrendClose, // Trend window: close the window
    TrendSetup, // Trend window: setup menu
    TrendParam, // Trend window: the measurement set-up
    TrendRead, // Trend window: read button
    TrendWrite, // Trend window: write button
    TrendParamButton, // Trend window: set-up button
    TrendPreset, // Trend window: label of the preset
    TrendMode, // Trend window: label of the stop mode
    TrendData, // Trend window: label of the ROI mode
    TrendMeasure, // Trend window: label of the step count
    TrendCursor, // Trend window: label of the cursor
    TrendMonitorInfo, // Trend window: title of the measured trend's group
    TrendMemInfo, // Trend window: title of the read trend's group
    TrendSelectSpc, // Trend window: label of the slot choice
    TrendClearCaption, // Trend window: caption of the clear question
    TrendClearQuestion, // Trend window: clear question
    TrendMeasuring, // Trend window: refusal while measuring
    ThreshCaption, // Caption of the THRESH question (Shift+F10)
    NetTimeoutCaption, // Caption of the network time-out question (Shift+F11)
    MarkClearCaption, // Caption of the question before all markers are cleared
    MarkClearQuestion, // Question before all markers are cleared
    PasteTypeCaption, // Paste: caption of the wrong data type message
    PasteTypeText, // Paste: the wrong data type message
    PasteReadCaption, // Paste: caption of the read error message
    PasteReadText, // Paste: the read error message
    CalcRangeCaption, // Peak search: heading of the out of range message
    CalcRangeText, // Peak search: the out of range message
    EcalMTitle, // Caption of the 20 point calibration
    EcalMFile, // 20 point calibration: file menu
    EcalMReadText, // 20 point calibration: read a text file
    EcalMWriteText, // 20 point calibration: write a text file
    EcalMNew, // 20 point calibration: start a new table
    EcalSTitle, // Caption of the 2 point calibration
    EcalSLowEnergy, // 2 point calibration: label of the lower peak's energy
    EcalSPeakCh, // 2 point calibration: label of a peak's channel
    EcalSHighEnergy, // 2 point calibration: label of the upper peak's energy
    ArithOpen, // Spectrum arithmetic: the bracket before the factor
    ArithMcaClose, // Spectrum arithmetic: after the factor, with the instrument's spectrum
    ArithFileClose, // Spectrum arithmetic: after the factor, with a file's spectrum
    ArithPlus, // Spectrum arithmetic: the operator add
    ArithMinus, // Spectrum arithmetic: the operator subtract
    PeakFindBullet, // Peak search: the mark before a dependent setting
    SetDirTitle, // Caption of the save location chooser
    SetDirFile, // Save location: label of the file name
    SetDirCapacity, // Save location: label of the capacity
    SetDirUsed, // Save location: label of the used space
    SetDirFree, // Save location: label of the free space
    HelpPathTitle, // Caption of the path dialog
    HelpPathName, // Path dialog: label of the path
    HelpPathRefer, // Path dialog: choose the folder
    PeakChEllipsis, // Peak channel report: channels left out
    PeakFindTitle, // Caption of the peak search
    PeakFindLowCh, // Peak search: label of the first channel
    PeakFindHighCh, // Peak search: label of the last channel
    PeakFindSensitivity, // Peak search: label of the sensitivity
    PeakFindFwhm, // Peak search: label of the estimated FWHM
    PeakFindFilter, // Peak search: label of the filter width
    PeakFindRecognized, // Peak search: label of the recognized channels
    PeakFindCalibSw, // Peak search: label of the calibration switch
    PeakFindEngFile, // Peak search: label of the energy table file
    PeakFindEngDiff, // Peak search: label of the energy tolerance
    PeakFindCalibType, // Peak search: label of the calibration type
    PeakFindKnownCh, // Peak search: label of the known peak's channel
    PeakFindKnownEnergy, // Peak search: label of the known peak's energy
    PeakFindPrintSw, // Peak search: label of the report output
    PeakFindIsoFile, // Peak search: label of the isotope table file
    PeakFindIsoDiff, // Peak search: label of the isotope tolerance
    PeakFindRefer, // Peak search: choose a table file
    PeakFindLoad, // Peak search: read the settings
    PeakFindSave, // Peak search: write the settings
    ViewSpectrum, // File > Write > View spectrum
    NormalStart, // Start menu: start with all cleared
    MemNoClear, // Start menu: keep the spectrum
    RtLtNoClear, // Start menu: keep the times
    AllNoClear, // Start menu: keep spectrum and times
    MemNoClearPopup, // Start button's menu: keep the spectrum
    RtLtNoClearPopup, // Start button's menu: keep the times
    AllNoClearPopup, // Start button's menu: keep spectrum and times
    IpPort, // IP dialog: label of the port
    IpTraffic, // IP dialog: label of the network traffic
    JobMeasureGroup, // Job window: title of the measurement group
    NaturalChTitle, // Caption of the natural channel window
    StateConnecting, // Status bar, the instrument's state: the connect runs
    StateUnconnected, // Status bar, the instrument's state: no instrument connected
    StateAcquiring, // Status bar, the instrument's state: acquiring
    StateStopped, // Status bar, the instrument's state: connected, not acquiring
    StateNoReply, // Status bar, the instrument's state: the last command or read got no reply
    IpNotOneHost, // IP dialog: a broadcast or multicast address refused (%1 the address)
    RmcsRangeError, // ROI-MCS RUN refused: the set-up values out of range
    HelpNotFound, // Help: the document was not found (%1 the document), the folders follow
    HelpNotOpened, // Help: the document exists but could not be opened (%1 its path)
    EcalHeading, // Energy calibration: the heading of its messages
    EcalNeedAll, // 2 point calibration: a peak energy or channel is missing
    EcalSameChannels, // 2 point calibration: the two channels are equal
    EcalTwoPoints, // 20 point calibration: fewer than two distinct channels
    EcalNotANumber, // 20 point calibration: a cell is no number (%1 the cell's text)
    BoxWarning, // Title of a warning message box
    BoxError, // Title of an error message box
    BoxConfirm, // Title of a question message box
    BoxInformation, // Title of an information message box
    LinkConnecting, // Status bar: the connect sequence runs
    LinkConnected, // Status bar: the instrument answers again or was connected
    LinkNoReply, // Status bar: the instrument did not answer
    CancelButton, // The cancel button of the dialogs
    ReplaceExists, // Save dialog: the chosen file exists (%1 its name)
    ReplaceAsk, // Save dialog: the question after it
    CalcPathTooLong, // Peak search: a table file's path is too long (%1 the limit in bytes)
    ProgramTempNotWritten, // Outside programs: the spectrum file for them was not written (%1 its path)
    JobFileNotWritten, // Job window: the job file was not written (%1 its path)
    JobSilent, // Job window: the instrument went silent (%1 its name, %2 the seconds)
    RoiMcsStoppedByError, // ROI-MCS: the measurement stopped by an error (%1 the file of the steps)
    RoiMcsDataNotWritten, // ROI-MCS: the data file was not written (%1 the file, %2 where the data is)
    RoiMcsNoProgress, // ROI-MCS: the instrument stopped answering (%1 the file of the steps)
    RoiMcsStepNotSaved, // ROI-MCS: a step's spectrum was not saved (%1 its file)
    JobLinkLost, // Job: the link was lost
    JobNoDiskSpace, // Job: no room for a file (%1 the file, %2 the bytes needed)
    JobSpectrumNotWritten, // Job: a spectrum file was not written (%1 the file)
    JobPictureNotWritten, // Job: a picture was not written (%1 the file)
    PrintPdfNotWritten, // Printing: the PDF file was not written (%1 its path)
    PrintPrinterNotOpened, // Printing: the printer was not opened (%1 its name)
    NotPrinted, // Printing: a report was not printed (%1 why)
    JobNotPrinted, // Job: a print was not made (%1 what, %2 why)
    JobHardCopy, // Job: what HARDCOPY prints
    JobRoiReport, // Job: what the ROI print prints
    PeakReportNotPrinted, // Peak search: the report was not printed (%1 why)
    UsrEngNegative, // User energy table: a negative energy (%1 its number)
    UsrEngHeading, // User energy table: the heading of its messages
    SettingsUnreadable, // Settings file: could not be read (%1 the file, %2 why)
    SettingsMovedAside, // Settings file: moved to its .bad name (%1 that name)
    SettingsNotMoved, // Settings file: not moved (%1 the .bad name, %2 why)
    SettingsNotSavedOver, // Settings file at exit: not moved, not saved over (%1 the file, %2 .bad, %3 why)
    SettingsNotWritten, // Settings file: not written (%1 the file, %2 why)
    SettingsLeftAsItWas, // Settings file: the old one was kept
    LivePassWait, // Status bar: a write of the live spectrum waits for the counts read after the stop
    LivePassNotRead, // Status bar: that write was not made (%1 the seconds waited)
    FileNotSaved, // A spectrum file was not saved (%1 the file, %2 why)
    WhyFolder, // Why a file was not read: it is a folder
    WhyNotRegular, // Why a file was not read: a device, a FIFO or a socket
    WhyNotSpcFile, // Why a spectrum file was refused: no signature, no older size (%1 the bytes)
    WhySpcShortHeader, // Why a spectrum file was refused: it ends inside the header (%1 the bytes)
    WhySpcChannels, // Why a spectrum file was refused: its channel count (%1)
    WhyTextShortHeader, // Why a text spectrum file was refused: too few header lines (%1 the missing line)
    WhyTextNoEndCh, // Why a text spectrum file was refused: no "End ch"
    WhyTextEndCh, // Why a text spectrum file was refused: "End ch" out of range (%1)
    WhyTextTenColumns, // Why a text spectrum file was refused: rows of ten channels
    WhyTextNoComma, // Why a text spectrum file was refused: a data line without ',' (%1 its channel)
    SpcFileShort, // A spectrum file ends early (%1 the file, %2 first channel missing, %3 the last)
    JumpChannelOutside, // Cursor jump: a channel outside the spectrum (%1 it, %2 the last channel)
    JumpEnergyOutside, // Cursor jump: an energy outside the spectrum (%1 it, %2 its channel, %3 the last)
    QtTranslation, // The language of Qt's own texts (standard buttons): "ja" loads qtbase_ja
    FileAndWhy, // A file that was not read, and why (%1 the file, %2 why)
    ErrorOccurred, // Settings file: the first line of its messages
    SettingsCannotOpen, // Settings file: why not read: cannot be opened (%1 the system's text)
    SettingsForeign, // Settings file: why not read: not a settings file of this program
    SettingsTooShort, // Settings file: why not read: too short (%1 bytes held, %2 its size)
    SettingsShort, // Settings file: read in part (%1 the file, %2 of %3 bytes, %4 what kept its defaults)
    SettingsFromOn, // Settings file: what kept its defaults (%1 the first field not held)
    SettingsKeptOnSave, // Settings file: kept before a save (%1 its .bad name)
    SettingsNotKept, // Settings file: not kept, not saved over (%1 the file, %2 .bad, %3 why)
    FaultMode, // Settings file: a refused mode (%1 its value)
    FaultChannels, // Settings file: a refused memory size (%1 the field, %2 its value)
    FaultMcsKind, // Settings file: a refused MCS kind (%1 its value)
    Count
};

// The text in the language loaded last, or the design's text.
QString UiTextOf(UiText text);
// True when the language loaded last gives the text.
bool HasUiText(UiText text);
// The design's text (UTF-8).
const char *UiTextFallback(UiText text);
// Takes the texts of a language file (its lines 241..); an empty list restores the design's.
void SetUiTexts(const std::vector<LanguageLine> &lines);

} // namespace halmon
