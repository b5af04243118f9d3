// EncodedLengthLimit.h - text edits whose text goes into a fixed 8-bit field: the field holds a
// number of bytes of UTF-8, not of characters, so the edit is limited by the encoded length
// (63 bytes hold 63 ASCII characters but only 21 Japanese ones). Text beyond the limit is cut at
// a character boundary, never inside a character or a surrogate pair.
#pragma once

#include <QString>

class QLineEdit;

namespace hal {

// The longest leading part of `text` whose UTF-8 encoding has at most maxBytes bytes.
QString FitEncodedLength(const QString &text, int maxBytes);

// Keeps the edit's text within maxBytes bytes of UTF-8 while the user types or pastes: an edit
// that would pass the limit keeps only what fits. The edit's tool tip says so.
void LimitEncodedLength(QLineEdit *edit, int maxBytes);

} // namespace hal
