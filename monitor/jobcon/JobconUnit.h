// JobconUnit.h - TJobconForm, the job window: the main window hands it its texts before each showing.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <array>

namespace halmon {

class TJobconForm : public QDialog {
    Q_OBJECT
public:
    explicit TJobconForm(QWidget *parent = nullptr);
    QGroupBox *GroupBox3 = nullptr;     // the job commands group
    std::array<QString, 14> MsgText;    // the window's prompts and messages
};

} // namespace halmon
