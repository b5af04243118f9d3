// CountsText.h - the count report both programs put on the clipboard as text: header lines, the
// channel range, the column heads and rows of ten channels, the cells joined by a separator (the
// monitor a tab, the controller a comma). Every line ends with a line feed alone.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace hal {

// `header` lines, then "Spectrum Data" Lch lch Hch hch, " Ch" 0..9, and the rows from the
// multiple of ten at or below lch up to hch, each beginning with its first channel; cells below
// lch are empty. The last, unfinished row (empty after a full one) ends the text. `counts` holds
// MaxChannels counts; channels outside it are empty cells.
QString CountsText(const QStringList &header, const int32_t *counts, int32_t lch, int32_t hch, QChar separator);

} // namespace hal
