// SharedTexts.h - the texts of the dialogs both programs show that are not the design's own
// (a button, a question added to a dialog): English until the program hands over those of the
// language it shows. The monitor takes them from its language file; the controller shows English.
#pragma once

#include <QString>

#include <array>
#include <cstddef>

namespace hal {

enum class SharedText {
    CancelButton,  // the cancel button of the dialogs
    ReplaceExists, // save dialog: "%1 already exists." (%1 the file's name) ...
    ReplaceAsk,    // ... and the question on the next line
    JobLinkLost,           // the job interpreter: the link was lost
    JobNoDiskSpace,        // ... no room for a file (%1 the file, %2 the bytes needed)
    JobSpectrumNotWritten, // ... a spectrum file was not written (%1 the file)
    JobPictureNotWritten,  // ... a picture was not written (%1 the file)
    PrintPdfNotWritten,    // why a print failed: the PDF file (%1) was not written ...
    PrintPrinterNotOpened, // ... or the printer (%1) was not opened
    SettingsUnreadable,    // a settings file: "%1 could not be read: %2." (%1 the file, %2 why) ...
    SettingsMovedAside,    // ... "It was moved to %1; ..." (%1 its .bad name)
    SettingsNotMoved,      // ... or it could not be moved to %1 (%2 why)
    SettingsNotSavedOver,  // at exit: the file read at start-up was not moved (%1, %2 .bad, %3 why)
    SettingsNotWritten,    // a settings file was not written (%1 the file, %2 why) ...
    SettingsLeftAsItWas,   // ... and the old file was kept
    ErrorOccurred,         // the first line of the settings files' messages
    SettingsCannotOpen,    // why a settings file was not read: it cannot be opened (%1 the system's text)
    SettingsForeign,       // ... it holds no settings of this program
    SettingsTooShort,      // ... it holds %1 of its %2 bytes
    SettingsShort,         // a short settings file read: %1 the file, %2 of %3 bytes, %4 what took defaults
    SettingsFromOn,        // ... "the settings from %1 on" (%1 the first field not in the file)
    SettingsKeptOnSave,    // ... it will be kept as %1 before a save
    SettingsNotKept,       // a save refused: %1 could not be kept as %2 (%3 why)
    FaultMode,             // a refused value: Mode %1
    FaultChannels,         // ... the memory size (%1 the field, %2 its value)
    FaultMcsKind,          // ... McsKind %1
    Count
};

// The English texts, in the order above: the texts until a language is handed over, and the
// monitor's fallbacks for the same lines of its language file.
inline constexpr std::array<const char *, std::size_t(SharedText::Count)> SharedTextEnglish = {
    "Cancel",
    "%1 already exists.",
    "Do you want to replace it?",
    "The link to the instrument was lost. The job was stopped.",
    "Not enough free disk space to write %1 (%2 bytes needed).",
    "The job could not write the spectrum file %1.",
    "The job could not write the picture %1.",
    "the PDF file %1 cannot be written",
    "the printer %1 cannot be opened",
    "%1 could not be read: %2.",
    "It was moved to %1. The program starts with the default settings.",
    "It could not be moved to %1 (%2), so the settings will not be saved over it.",
    "%1 could not be read at start-up and could not be moved to %2 (%3), so the settings were not saved over it.",
    "%1 could not be written: %2.",
    "The file there was left as it was.",
    "The error occurred!",
    "it cannot be opened (%1)",
    "it holds no settings of this program",
    "it holds %1 of its %2 bytes",
    "%1 holds only %2 of the %3 bytes of a settings file: %4 took their default values.",
    "the settings from %1 on",
    "The file as it is will be kept as %1 before the settings are saved over it.",
    "%1 could not be kept as %2 (%3), so the settings were not saved over it.",
    "Mode %1 is neither 1 (PHA) nor 2 (MCS)",
    "%1 %2 is not a memory size of 512, 1024, 2048, 4096 or 8192 channels",
    "McsKind %1 is none of 0 (MCSS), 1 (MCSR) and 2 (RMCS)",
};
static_assert(SharedTextEnglish.back() != nullptr, "every shared text has its English");

// English of one text, usable where a constant is needed.
constexpr const char *SharedEnglish(SharedText text) { return SharedTextEnglish[std::size_t(text)]; }

// The text in the language handed over last, or the English one.
QString SharedTextOf(SharedText text);
// Hands over a text; an empty `value` restores the English one.
void SetSharedText(SharedText text, const QString &value);

} // namespace hal
