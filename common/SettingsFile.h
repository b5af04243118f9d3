// SettingsFile.h - reading an instrument's settings file (HALMONnn.INF: one 1024-byte header),
// shared by the monitor, which owns the file, and the controller, which reads it before it
// connects the instrument. Each program keeps its own messages and its own answer to a missing
// or unreadable file; this says which of the cases it met.
#pragma once

#include "SlotSettings.h"

#include <QByteArray>
#include <QString>

namespace hal {

// stem + the number printed "%02d" + ".INF" ("HALMON", 3 -> "HALMON03.INF"), in `dir`.
QString SettingsFileName(const QString &stem, int number);
QString SettingsFilePath(const QString &dir, const QString &stem, int number);

enum class SettingsLoad {
    Missing,    // no file of that name
    CannotOpen, // it exists but cannot be opened or read (a folder, a FIFO, a device included)
    Foreign,    // it holds no settings signature: not a settings file of this system
    Read,       // read (a short file as far as it goes)
};

// Reads at most `maxBytes` of the file at `path` into `bytes`: Missing, CannotOpen or Read.
SettingsLoad ReadFileHead(const QString &path, qint64 maxBytes, QByteArray &bytes);

// A settings file's image into `s`: the signature is checked (false for a foreign image, `s`
// untouched), then the header is decoded as far as it goes and McsKind stored by older programs
// as the character '0' or '1' becomes the number.
bool DecodeSettingsImage(const uint8_t *data, std::size_t size, SlotSettings &s);

// The settings file at `path` into `s`; anything but Read leaves `s` untouched.
SettingsLoad LoadSettingsFile(const QString &path, SlotSettings &s);

} // namespace hal
