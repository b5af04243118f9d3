// MClcMcaUnit.h - TMemClcMcaDlg, the operator and factor of "MEM = MEM op (k x MCA)" or
// "... (k x FILE)": the constant dialog with the factor's brackets around the number.
#pragma once

#include "AddMemUnit.h"

namespace halmon {

class TMemClcMcaDlg : public TAddMEMDlg {
    Q_OBJECT
public:
    explicit TMemClcMcaDlg(QWidget *parent = nullptr);

    QLabel *Label3 = nullptr; // "（" before the number
    QLabel *Label2 = nullptr; // "× MCA ）" or "× FILE）", set by the operation
};

} // namespace halmon
