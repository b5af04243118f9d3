// ClipFile.h - the clipboard's reference to a spectrum file: the text one program puts on the
// clipboard after writing cliptemp.dat and the other reads back to paste that file.
#pragma once

#include <QString>

namespace hal {

// The clipboard's reference to a spectrum file: "Kivo:DudEror McaFile=" + path + "(MCA #01)".
QString ClipFileText(const QString &path);
// The path of a clipboard reference: false when the key before the first "=" is not the
// reference's (case counts). The path runs to the last "(" (a folder may hold one), or to the end.
bool ParseClipFileText(const QString &text, QString &path);

} // namespace hal
