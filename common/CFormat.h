// CFormat.h - text formatted by C's printf, for the report texts whose layout is given as printf
// formats. Qt's own formatting (QString::asprintf) rounds a value that lies exactly halfway up,
// where printf rounds the exact binary value to even ("%.1f" of 12.25 is "12.2"), so a report
// made with it would not show the numbers its formats promise.
#pragma once

#include <QString>

#include <cstdarg>
#include <string>

namespace hal {

// The formatted text, whatever its length.
std::string CFormatV(const char *format, va_list args);
// The formatted text as a QString; "%s" arguments and the result are UTF-8.
QString CFormat(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace hal
