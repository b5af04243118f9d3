// MainView.cpp - the spectrum window's view: loading a slot, the repaint, the drawing routines and
// the readouts.
#include "Main.h"

#include "ComDataUnit.h"

#include <algorithm>

namespace halmulti {

int TMainForm::ShownSlot() const { return ComData ? std::clamp(ComData->CurSlot, 1, LastInstrument) : 1; }
hal::ViewParams &TMainForm::ShownView() const { return ComData->Views[std::size_t(ShownSlot())]; }
bool TMainForm::LinearView() const { return ComData && ComData->Views[0].Linear != 0; }
int32_t TMainForm::SlotMemSize(const hal::SlotSettings &s)
{
    return std::clamp<int32_t>(s.Mode == 1 ? s.PhaChannels : s.McsChannels, 0, hal::MaxChannels);
}
QRgb TMainForm::RoleColour(int) const { return qRgb(0, 0, 0); }
bool TMainForm::IsDarkColour(QRgb) { return true; }
void TMainForm::LoadSlotView(int) {}
void TMainForm::RefreshSpectrumView() {}
void TMainForm::DrawSpectrum(int) {}
void TMainForm::DrawLinearGrid(int) {}
void TMainForm::DrawLogGrid(int) {}
void TMainForm::SetViewColours() {}
int32_t TMainForm::CountAt(int, int) const { return 0; }
void TMainForm::DrawROIFill(int) {}
void TMainForm::DrawCursor() {}
void TMainForm::DrawMarker(int) {}
void TMainForm::UpdateDispItem(int) {}
void TMainForm::ClampCursor() {}
void TMainForm::Blit() {}
void TMainForm::Redraw() {}

} // namespace halmulti
