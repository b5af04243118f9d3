// SetDirUnit.cpp - TfrmSetDir, the save-location chooser.
#include "SetDirUnit.h"

namespace halmon {

TfrmSetDir::TfrmSetDir(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetDir"));
}

} // namespace halmon
