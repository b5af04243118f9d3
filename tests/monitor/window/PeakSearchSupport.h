// PeakSearchSupport.h - what the suites that run the monitor's peak search share: a spectrum of the
// standard mix lines in a slot, and the answer to the peak search dialog.
#pragma once

#include "CalcUnit.h"
#include "ComUnit.h"
#include "PeakFUnit.h"
#include "Prompter.h"

#include <QComboBox>
#include <QPushButton>

#include <cmath>

namespace halmon {

constexpr double MixGain = 0.5, MixOffset = 10.0; // keV per channel, keV

// Slot `s` holds a 4096-channel PHA spectrum of the standard mix lines (DefaultEngTable) at
// MixGain and MixOffset, each line `height` counts high over a falling background, with the
// search parameters that find them.
inline void PutMixSpectrum(TComData &d, int s, double height = 3000.0)
{
    hal::SlotSettings &r = d.Slots[std::size_t(s)];
    r.Mode = 1;
    r.PhaChannels = 4096;
    r.PeakStartCh = 20;
    r.PeakStopCh = 4000;
    r.PeakSensitivity = 3.0f;
    r.PeakFwhm = 7;
    r.PeakFilter = 9;
    r.PeakRecognize = 3;
    r.PeakMax = 100;
    r.FwhmA = 0.11f;
    r.FwhmB = 0.22f;
    const double scale = height / 3000.0;
    auto &c = d.Spectra[std::size_t(s)];
    c.fill(0);
    for (int ch = 2; ch < 4096; ++ch) {
        double v = 20.0 + 200.0 * std::exp(-ch / 800.0);
        for (float e : DefaultEngTable)
            if (e > 0)
                v += 3000.0 * std::exp(-0.5 * std::pow((ch - (e - MixOffset) / MixGain) / 3.0, 2));
        c[std::size_t(ch)] = int32_t(std::lround(v * scale));
    }
}

// Answers the peak search (or calibration) dialog with OK: ComboBox1 (calibrate 0/1) and
// ComboBox3 (print switch: 0 none, 1 printer, 2 clipboard) set for a search.
inline win::ScriptedPrompter::Answer PeakDialog(int calibrate, int print)
{
    win::ScriptedPrompter::Answer a;
    a.Fill = [calibrate, print](QDialog &dialog) {
        auto &f = dynamic_cast<TfrmPeakFind &>(dialog);
        if (f.Mode == 0) {
            f.ComboBox1->setCurrentIndex(calibrate);
            f.ComboBox3->setCurrentIndex(print);
        }
        f.OKBtn->click();
    };
    return a;
}

} // namespace halmon
