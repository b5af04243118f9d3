// UiTexts.h - texts of the monitor's windows that the design fixed in one language (a readout's
// English caption in the Japanese interface, a Japanese question in the English one). Each has a
// line of the language file after the existing ones (line 241 is text 0) and falls back to the
// design's own text where a language file lacks the line, so every older language file still
// shows what it showed.
#pragma once

#include "LanguageFile.h"

#include <QString>

#include <vector>

namespace halmon {

enum class UiText {
    ChLabel,            // the channel readout's caption, "Ch:"
    CountLabel,         // "Count:"
    EnergyLabel,        // "Energy:"
    AsciiFileRead,      // File > ASCII File Read...
    AsciiFileWrite,     // File > Write > ASCII File Write...
    ImageWrite,         // File > Image Write
    DispRoiMcs,         // Misc > Disp ROIMCS...
    RoiMcsSaveCaption,  // the ROI-MCS STOP question: its caption ...
    RoiMcsSaveQuestion, // ... and its text
    PeakFitLinear,      // the peak search's fit choices: 1 ...
    PeakFitOnePoint,    // ... 2 ...
    PeakFitHint,        // ... and their hint
    Count
};

// The text in the language loaded last, or the design's text.
QString UiTextOf(UiText text);
// True when the language loaded last gives the text.
bool HasUiText(UiText text);
// The design's text (UTF-8).
const char *UiTextFallback(UiText text);
// Takes the texts of a language file (its lines 241..); an empty list restores the design's.
void SetUiTexts(const std::vector<LanguageLine> &lines);

} // namespace halmon
