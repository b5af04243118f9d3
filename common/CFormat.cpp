// CFormat.cpp - printf formatting into strings of any length.
#include "CFormat.h"

#include <cstdio>

namespace hal {

std::string CFormatV(const char *format, va_list args)
{
    char buffer[256];
    // The first vsnprintf consumes `args`, so the retry for long text needs this untouched copy.
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::string out;
    // A negative n (an encoding error) or zero leaves the result empty; e.g. n = 300 does not fit
    // the 256 bytes and is formatted again.
    if (n > 0 && std::size_t(n) < sizeof buffer) {
        out.assign(buffer, std::size_t(n));
    } else if (n > 0) {
        out.resize(std::size_t(n));
        // The n + 1 room includes the terminator, which lands on the string's own closing null.
        std::vsnprintf(out.data(), std::size_t(n) + 1, format, again);
    }
    va_end(again);
    return out;
}

QString CFormat(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = CFormatV(format, args);
    va_end(args);
    return QString::fromStdString(text);
}

} // namespace hal
