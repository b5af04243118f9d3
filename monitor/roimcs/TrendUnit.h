// TrendUnit.h - TfrmTrend, the ROI-MCS monitor window.
#pragma once

#include <QDialog>

namespace halmon {

class TfrmTrend : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTrend(QWidget *parent = nullptr);
    bool Measuring = false; // a ROI-MCS measurement runs
};

} // namespace halmon
