// ProgramIcon.h - the programs' icons (the same drawings the desktop entries show), rendered for
// the windows' title bars and task bars.
#pragma once

#include <QIcon>
#include <QString>

namespace hal {

// The icon drawn in `svgPath` (a resource path such as ":/icons/halmon.svg") rendered at the
// usual icon sizes; a null icon when the file cannot be read or is no valid drawing.
QIcon ProgramIcon(const QString &svgPath);

} // namespace hal
