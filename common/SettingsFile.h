// SettingsFile.h - reading an instrument's settings file (HALMONnn.INF: one 1024-byte header),
// shared by the monitor, which owns the file, and the controller, which reads it before it
// connects the instrument. Each program keeps its own messages and its own answer to a missing
// or unreadable file; this says which of the cases it met.
#pragma once

#include "SlotSettings.h"

#include <QByteArray>
#include <QString>

#include <string>

namespace hal {

// stem + the number printed "%02d" + ".INF" ("HALMON", 3 -> "HALMON03.INF"), in `dir`.
QString SettingsFileName(const QString &stem, int number);
QString SettingsFilePath(const QString &dir, const QString &stem, int number);

enum class SettingsLoad {
    Missing,    // no file of that name
    CannotOpen, // it exists but cannot be opened or read (a folder, a FIFO, a device included)
    Foreign,    // it holds no settings signature: not a settings file of this system
    Invalid,    // a settings file holding a value SettingsFault refuses
    Read,       // read (a short file as far as it goes)
};

// Reads at most `maxBytes` of the file at `path` into `bytes`: Missing, CannotOpen or Read. With
// CannotOpen, `why` (when given) says why ("is a folder", the system's text).
SettingsLoad ReadFileHead(const QString &path, qint64 maxBytes, QByteArray &bytes, QString *why = nullptr);

// A settings file's image into `s`: the signature is checked (false for a foreign image, `s`
// untouched), then the header is decoded as far as it goes, McsKind stored by older programs as
// the character '0' or '1' becomes the number, and Mode 0 is read as 1 (PHA), as the spectrum
// file reader reads it.
bool DecodeSettingsImage(const uint8_t *data, std::size_t size, SlotSettings &s);

// Why a settings record cannot be used to drive an instrument and be saved with its spectra, or
// empty when it can: the mode must be 1 (PHA) or 2 (MCS), the memory size of that mode one the
// instruments and the spectrum files both take (512, 1024, 2048, 4096 or 8192 channels), and the
// MCS kind 0, 1 or 2 (any other value would make a saved spectrum file read back in the ROI-MCS
// step layout). The text names the field and its value.
std::string SettingsFault(const SlotSettings &s);

// The settings file at `path` into `s`; anything but Read leaves `s` untouched. With Invalid,
// `fault` (when given) gets SettingsFault's text; with CannotOpen, the reason. `held`, when given,
// gets the bytes read (at most SpcHeaderSize; fewer: a short file, read as far as it goes).
SettingsLoad LoadSettingsFile(const QString &path, SlotSettings &s, std::string *fault = nullptr,
                              std::size_t *held = nullptr);

// What a header image of `size` bytes left at the values held before, for a message: "the
// settings from Field on", Field the first one not held in full; empty for a whole header.
QString SettingsNotHeld(std::size_t size);
// The message lines of a settings file read only in part: the file, `size` of its `whole` bytes,
// and what kept its default values (`notHeld`).
QString ShortSettingsText(const QString &path, std::size_t size, std::size_t whole, const QString &notHeld);

// The message text of a settings file refused for a value: the file, SettingsFault's text, and
// that nothing of the file was taken.
QString InvalidSettingsText(const QString &path, const std::string &fault);

// A program's own settings file that it could not read at start-up (it cannot be opened, holds
// no settings of this program, or holds a refused value). It may still hold the user's settings
// (a passing permission or disk fault, another program's file), so the save at exit must not
// destroy it unseen: it is moved aside to path + ".bad" (replacing an older one) at once, and
// when that fails, again before the first save, which is refused while it still fails.
class TUnreadableSettings {
public:
    // The file at `path` could not be read, for `why`: moves it aside and returns the lines the
    // start-up's message adds (what was done with the file).
    QString SetAside(const QString &path, const QString &why);
    // The file at `path` was read only in part (a short file, an older program's perhaps): it
    // stays where it is, and before the first save over it, it is kept as it is under its .bad
    // name. Returns the line the start-up's message adds.
    QString KeepBeforeSave(const QString &path);
    // Before a save over `path`: empty when the save may go on, else the lines of the message
    // that says why it is not saved.
    QString BeforeSave(const QString &path);
    // The file is still in its place since the load.
    bool Pending() const { return Unmoved; }

private:
    bool Unmoved = false;
    bool KeepOnSave = false;
};

// The name an unreadable settings file is moved to.
QString BadSettingsPath(const QString &path);

// The lines under "The error occurred!" when a settings file could not be written: the file and
// the system's reason, and that the file there was left as it was.
QString SettingsWriteFailureText(const QString &path, const QString &why);
} // namespace hal
