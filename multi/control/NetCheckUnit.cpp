// NetCheckUnit.cpp - the "Check Connect" window.
#include "NetCheckUnit.h"

namespace halmulti {

TfrmNetCheck::TfrmNetCheck(QWidget *parent) : QWidget(parent) {}

} // namespace halmulti
