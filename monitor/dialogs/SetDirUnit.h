// SetDirUnit.h - TfrmSetDir, the save-location chooser.
#pragma once

#include <QDialog>

namespace halmon {

class TfrmSetDir : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetDir(QWidget *parent = nullptr);
};

} // namespace halmon
