// SpectrumFixture.h - the controller's spectrum window shown for real on the offscreen platform,
// after the control window's start-up with no instrument, at a fixed window size. Instrument 1
// holds a spectrum the test writes; slot 0 holds the program-wide display settings.
#pragma once

#include "ControlFixture.h"
#include "DisplayTables.h"

#include <QImage>

namespace halmulti {

class SpectrumFixture : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        WriteControllerInf({});
        StartForms();
        TComData &d = *ComData;
        d.CurSlot = 1;
        hal::SlotSettings &s = d.Slots[1];
        s.Mode = 1;
        s.PhaChannels = 1024;
        s.McsChannels = 1024;
        d.Spectra[1].fill(0);
        hal::SlotSettings &s0 = d.Slots[0];
        s0.GridOn = 0;
        s0.AutoScale = 0;
        s0.LineMode = 0;
        s0.RoiDisplay = 0;
        s0.VerticalScale = 0; // linear
        d.VfsStep = 17;       // 50 counts
        MainForm->resize(700, 480);
        MainForm->show();
        ASSERT_TRUE(WaitFor([] { return MainForm->isVisible() && ComData->SpectrumShown == 1; }));
        MainForm->LoadSlotView(1);
    }

    // Two repaints: the first re-initialises (and shows no grid), the second is the picture.
    static const QImage &Repaint()
    {
        MainForm->RefreshSpectrumView();
        MainForm->RefreshSpectrumView();
        return MainForm->Image1;
    }

    static QRgb Role(int role) { return MainForm->RoleColour(role); }
    static int H() { return MainForm->Image1.height(); }
    static int W() { return MainForm->Image1.width(); }
    // Column of view channel i (the view's first channel is i = 0).
    static int Column(int i) { return int(float(i) * MainForm->XScale + 1.0f) + 2; }
};

} // namespace halmulti
