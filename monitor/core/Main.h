// Main.h - TMainForm, the monitor's main window. So far it carries the life cycle: the first
// show loads the defaults and the instrument's settings file and initialises the link library;
// the close saves the settings file, disconnects and ends the link library.
#pragma once

#include <QMainWindow>

namespace halmon {

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // The start-up work of the first show; runs once, queued after the window is on screen.
    void FormShow();
    // The closing work: settings file, disconnect, link library end. Runs once.
    void FormClose();

    bool StartedUp() const { return StartupDone; }

signals:
    void StartupFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool ShowQueued = false;
    bool StartupDone = false;
    bool CloseDone = false;
};

} // namespace halmon
