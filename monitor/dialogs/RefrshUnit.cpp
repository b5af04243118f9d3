// RefrshUnit.cpp - the refresh interval and data reading time dialog.
#include "RefrshUnit.h"

#include "ComUnit.h"
#include "DialogButtons.h"
#include "NumericEditGuard.h"
#include "PanelFrame.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace halmon {

namespace {

constexpr int IntervalChars = 9; // up to 999,999,999 ms

QLineEdit *MakeEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(IntervalChars);
    // The width fits one digit more than the field can hold, plus a 12 px margin, so all nine
    // digits stay visible.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(IntervalChars + 1, QLatin1Char('0'))) + 12);
    hal::NumericEditGuard::Attach(e);
    return e;
}

// "%d" of a field: false for an empty text, which keeps the value.
bool ReadMs(const QLineEdit *e, int32_t &value)
{
    bool ok = false;
    // The text is trimmed, so " 250 " reads as 250. An empty text, a non-numeric text or one
    // outside int range makes toInt fail, and the target keeps its old value.
    const int v = e->text().trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

} // namespace

TRefreshIntDlg::TRefreshIntDlg(TComData &data, QWidget *parent) : QDialog(parent), Data(data)
{
    setObjectName(QStringLiteral("RefreshIntDlg"));
    auto *v = new QVBoxLayout(this);
    Bevel1 = new hal::PanelFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    auto *g = new QGridLayout(Bevel1);
    Label3 = new QLabel(QStringLiteral("Data reading time [ms]"), Bevel1);
    Label3->setObjectName(QStringLiteral("Label3"));
    ReadMaskEdit = MakeEdit(Bevel1, "ReadMaskEdit");
    Label1 = new QLabel(QStringLiteral("Refresh interval [ms]"), Bevel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    DispMaskEdit = MakeEdit(Bevel1, "DispMaskEdit");
    g->addWidget(Label3, 0, 0);
    g->addWidget(ReadMaskEdit, 0, 1);
    g->addWidget(Label1, 1, 0);
    g->addWidget(DispMaskEdit, 1, 1);
    v->addWidget(Bevel1);
    const auto buttons = hal::AddOkCancelRow(this, v);
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
}

void TRefreshIntDlg::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TRefreshIntDlg::FormShow()
{
    // NewReadInterval is seeded with the current reading time, so an empty or unreadable field on
    // OK hands back the unchanged value.
    Accepted = 0;
    NewReadInterval = Data.McaSetup.ReadInterval;
    DispMaskEdit->setText(QString::number(Data.McaSetup.RefreshInterval));
    ReadMaskEdit->setText(QString::number(Data.McaSetup.ReadInterval));
}

void TRefreshIntDlg::OKBtnClick()
{
    // Accepted must be 1 before FormCloseQuery runs, because that method commits the fields only
    // in that case.
    Accepted = 1;
    FormCloseQuery();
    accept();
}

void TRefreshIntDlg::CancelBtnClick()
{
    Accepted = 0;
    reject();
}

bool TRefreshIntDlg::FormCloseQuery()
{
    if (Accepted == 1) {
        // The refresh interval goes straight into McaSetup. The reading time goes only into
        // NewReadInterval and is left for the caller to apply.
        ReadMs(DispMaskEdit, Data.McaSetup.RefreshInterval);
        ReadMs(ReadMaskEdit, NewReadInterval);
    }
    // The value is always true, whether the dialog was accepted or not.
    return true;
}

} // namespace halmon
