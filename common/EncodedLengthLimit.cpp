// EncodedLengthLimit.cpp - byte-length limit of text edits.
#include "EncodedLengthLimit.h"

#include <QLineEdit>
#include <QStringView>

#include <algorithm>

namespace hal {

namespace {

// Bytes of UTF-8 of one code point.
int EncodedSize(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

} // namespace

QString FitEncodedLength(const QString &text, int maxBytes)
{
    int bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A high surrogate followed by a low one is one code point of 4 bytes. A lone surrogate is
        // measured as its own 16-bit value, which lies in the 3-byte range.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t(text[i].unicode());
        const int size = EncodedSize(c); // a lone surrogate becomes U+FFFD: 3 bytes
        // Stops at the first character that would pass the limit, so text.left(i) never splits a
        // pair. A maxBytes of 0 or less gives an empty string.
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

void LimitEncodedLength(QLineEdit *edit, int maxBytes)
{
    if (!edit)
        return;
    // setMaxLength counts UTF-16 units, so it is only a loose first bound; the byte test in the
    // handler below is the exact one.
    edit->setMaxLength(std::max(maxBytes, 1)); // no character is shorter than one byte
    edit->setToolTip(QStringLiteral("At most %1 bytes: %1 Latin letters, fewer accented or Japanese characters")
                         .arg(maxBytes));
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, maxBytes](const QString &text) {
        // setText below raises textChanged again, but the fitted text then passes this test and
        // the handler returns.
        if (text.toUtf8().size() <= maxBytes)
            return;
        const int cursor = edit->cursorPosition();
        const QString fitted = FitEncodedLength(text, maxBytes);
        edit->setText(fitted);
        // A paste can leave the cursor past the cut, so it is clamped to the new length.
        edit->setCursorPosition(int(std::min<qsizetype>(cursor, fitted.size())));
    });
}

} // namespace hal
