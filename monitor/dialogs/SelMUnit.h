// SelMUnit.h - TfrmSelMCA, the start-up question "Select MCA": which instrument model is
// attached. It has one OK button and no cancel path.
#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace halmon {

class TfrmSelMCA : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelMCA(QWidget *parent = nullptr);

    static constexpr int DefaultModel = 0; // the settings record's default model
    // Checks model `index`; one outside 0..3 checks DefaultModel.
    void SetSelected(int index);
    // The checked model, 0..3.
    int Selected() const;

    void btnOKClick();

    QGroupBox *rgrpMCA = nullptr;
    QRadioButton *Items[4] = {};
    QPushButton *btnOK = nullptr;

protected:
    void reject() override; // closing by other means keeps the selection shown
};

} // namespace halmon
