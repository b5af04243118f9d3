// ComDataUnit.cpp - the controller's data module: slot defaults and the settings files.
#include "ComDataUnit.h"

namespace halmulti {

TComData::TComData() = default;

void TComData::InitSlotDefaults(int) {}
void TComData::StampStartDate(int) {}
int TComData::LoadInfFile(const QString &, int) { return 0; }
int TComData::SaveInfFile(const QString &, int) { return 0; }
QString TComData::InfFilePath(const QString &, int) const { return {}; }
void TComData::SetStopReadWritable() {}
void TComData::SetStopReadReadOnly() {}

} // namespace halmulti
