// RefrshUnit.cpp - the controller's interval dialog.
#include "RefrshUnit.h"

#include "DialogButtons.h"
#include "NumericEditGuard.h"
#include "SlotSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace halmulti {

namespace {
// Nine digits stay below the int limit that toInt reads in FormCloseQuery, so a number typed up to
// the field's length always parses.
constexpr int IntervalChars = 9; // up to 999,999,999 ms
}

TRefreshIntDlg::TRefreshIntDlg(hal::SlotSettings &settings, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), Settings(settings)
{
    setObjectName(QStringLiteral("RefreshIntDlg"));
    setWindowTitle(QStringLiteral("Set refresh interval"));
    auto *v = new QVBoxLayout(this);
    v->setSizeConstraint(QLayout::SetFixedSize);
    auto *row = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Refresh interval [ms]"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    DispMaskEdit = new QLineEdit(this);
    DispMaskEdit->setObjectName(QStringLiteral("DispMaskEdit"));
    DispMaskEdit->setMaxLength(IntervalChars);
    // The width is measured on ten zeros, one digit more than the field holds, plus 12 pixels, so
    // the longest value shows without scrolling in any font.
    DispMaskEdit->setMinimumWidth(
        DispMaskEdit->fontMetrics().horizontalAdvance(QString(IntervalChars + 1, QLatin1Char('0'))) + 12);
    hal::NumericEditGuard::Attach(DispMaskEdit); // digits only, no clamp
    Label1->setBuddy(DispMaskEdit);
    row->addWidget(Label1);
    row->addWidget(DispMaskEdit);
    v->addLayout(row);
    const auto buttons = hal::AddOkCancelRow(this, v);
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
}

void TRefreshIntDlg::showEvent(QShowEvent *event)
{
    // FormShow runs before the base show, so each showing reloads the field from ReadInterval and
    // clears Accepted; text left from a cancelled earlier showing is never kept.
    FormShow();
    QDialog::showEvent(event);
}

void TRefreshIntDlg::FormShow()
{
    Accepted = 0;
    DispMaskEdit->setText(QString::number(Settings.ReadInterval));
}

void TRefreshIntDlg::OKBtnClick()
{
    // Accepted must be 1 before FormCloseQuery, which writes nothing otherwise.
    Accepted = 1;
    if (FormCloseQuery())
        accept();
}

void TRefreshIntDlg::CancelBtnClick()
{
    Accepted = 0;
    reject();
}

bool TRefreshIntDlg::FormCloseQuery()
{
    if (Accepted != 1)
        return true;
    bool ok = false;
    // For example, "250" gives 250 and " 5 " gives 5, which is then raised to 10; an empty field
    // leaves ok false.
    const int value = DispMaskEdit->text().trimmed().toInt(&ok);
    if (ok)
        Settings.ReadInterval = std::max<int32_t>(value, MinInterval);
    // The query always allows the close, so OK always closes the dialog, whether or not the text
    // was read.
    return true;
}

} // namespace halmulti
