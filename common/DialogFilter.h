// DialogFilter.h - the one converter from the design's file-type filters to the file dialog's.
// The design writes a filter as pairs separated by '|': a shown name, then its patterns separated
// by ';' ("Roi File(*.roi)|*.roi|All(*.*)|*.*"). The file dialog wants "name (patterns)" entries
// separated by ";;"; every file dialog of both programs is handed its filter through here, since a
// filter it cannot read leaves it showing folders only.
#pragma once

#include <QString>

namespace hal {

// The dialog's filter for design pairs. "*.*" means every file. The file system here tells cases
// apart where the design's did not, so an extension matches in lower and upper case too ("*.RMC"
// also finds "a.rmc"). A last name without patterns is dropped.
QString DialogFilter(const QString &pairs);

} // namespace hal
