// TextLines.h - the small text files of the analysis windows (the peak search parameter file,
// the manual energy table): read whole, lines ended by CR LF or LF, and numbers read as the
// "%f" and "%d" reads of those files did - a leading number, the rest of the text ignored.
#pragma once

#include <QString>
#include <QStringList>

#include <utility>

namespace halmon {

// Reads a text file opened read-only; every line without its line end (CR LF or LF). A last
// line without a line end counts; a file that ends with a line end has no empty last line.
// False when the file cannot be opened or read.
bool ReadTextLines(const QString &path, QStringList &lines);

// The leading decimal number of a text (optional sign, digits, '.', digits, exponent), after
// leading blanks. False, and `value` untouched, when the text does not begin with one.
bool LeadingNumber(const QString &text, double &value);

// The leading number of a text when it is a whole number within int range (list positions of
// the parameter file); false, and `value` untouched, otherwise.
bool LeadingWholeNumber(const QString &text, int &value);

// One field of the peak search parameter file: the text between its quotes (leading quotes
// dropped, cut at the next quote).
QString ParamFileField(const QString &line);

// One line of a manual energy table file: the energy before the first ',' and the channel after
// it (leading commas of both skipped); a line without ',' is all energy.
std::pair<QString, QString> SplitTableLine(QString line);

} // namespace halmon
