// Main.h - TMainForm, the controller's spectrum window: one instrument in full.
#pragma once

#include <QMainWindow>

namespace halmulti {

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);

    // Takes the slot's view into the window (after a connect and at start-up).
    void LoadSlotView(int slot);
    // Repaints the shown spectrum after a polling step.
    void RefreshSpectrumView();
    // Rewrites one readout (0..14) from the selected instrument's settings; 9 is the preset.
    void UpdateDispItem(int item);
};

extern TMainForm *MainForm;

} // namespace halmulti
