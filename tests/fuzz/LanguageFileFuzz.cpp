// LanguageFileFuzz.cpp - libFuzzer entry point for the language file reader: any bytes (any
// encoding, line ends, lengths) parse without reading out of bounds, and every message number
// reads as a text, the file's or the built-in one.
#include "LanguageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const halmon::LanguageFileResult r = halmon::ParseLanguageFile(bytes);
    for (int n = -2; n < 300; ++n)
        (void)r.Messages.Text(n);
    return 0;
}
