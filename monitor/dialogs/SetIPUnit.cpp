// SetIPUnit.cpp - the IP address and network traffic dialog.
#include "SetIPUnit.h"

#include "CodeMaps.h"
#include "DialogButtons.h"
#include "UiTexts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace halmon {

std::optional<QString> ParseIpAddress(const QString &maskText)
{
    const QStringList fields = maskText.split(QLatin1Char('.'));
    if (fields.size() != 4)
        return std::nullopt;
    int octets[4] = {};
    for (int i = 0; i < 4; ++i) {
        const QString f = fields[i].trimmed();
        bool ok = false;
        const int v = f.toInt(&ok, 10);
        // A blank group left by the mask, a field that is not a decimal number, or a value outside
        // 0 to 255 rejects the whole address.
        if (f.isEmpty() || !ok || v < 0 || v > 255)
            return std::nullopt;
        octets[i] = v;
    }
    return QString::asprintf("%d.%d.%d.%d", octets[0], octets[1], octets[2], octets[3]);
}

TSetIPDlg::TSetIPDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetIPDlg"));
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);
    Label1 = new QLabel(QStringLiteral("IP Address"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    IPMaskEdit = new QLineEdit(this);
    IPMaskEdit->setObjectName(QStringLiteral("IPMaskEdit"));
    // Digits optional, blanks for missing ones, the dots kept in the text.
    IPMaskEdit->setInputMask(QStringLiteral("000.000.000.000; "));
    // The minimum width is the font's width of a full mask plus 16 pixels, so the four groups stay
    // visible under any font.
    IPMaskEdit->setMinimumWidth(IPMaskEdit->fontMetrics().horizontalAdvance(QStringLiteral("000.000.000.000")) + 16);
    Label2 = new QLabel(UiTextOf(UiText::IpPort), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    PortMaskEdit = new QLineEdit(this);
    PortMaskEdit->setObjectName(QStringLiteral("PortMaskEdit"));
    // Four hexadecimal characters, with a blank as the fill character.
    PortMaskEdit->setInputMask(QStringLiteral("HHHH; "));
    Label3 = new QLabel(UiTextOf(UiText::IpTraffic), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    cmbNetTrafic = new QComboBox(this);
    cmbNetTrafic->setObjectName(QStringLiteral("cmbNetTrafic"));
    // The item's index is the traffic level. SelectedPause and SelectPause convert between it and
    // the pause, so these items must stay in this order.
    cmbNetTrafic->addItems({QStringLiteral("1: Slowest"), QStringLiteral("2: Slower"), QStringLiteral("3: Slow"),
                            QStringLiteral("4: Middle"), QStringLiteral("5: Fast"), QStringLiteral("6: Faster"),
                            QStringLiteral("7: Fastest")});
    g->addWidget(Label1, 0, 0);
    g->addWidget(IPMaskEdit, 0, 1);
    g->addWidget(Label2, 1, 0);
    g->addWidget(PortMaskEdit, 1, 1);
    g->addWidget(Label3, 2, 0);
    g->addWidget(cmbNetTrafic, 2, 1);
    const auto buttons = hal::AddOkCancelRow(this, v);
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
}

void TSetIPDlg::SetAddress(const QString &address)
{
    QStringList fields = address.split(QLatin1Char('.'));
    while (fields.size() < 4)
        fields.append(QString());
    QString text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            text += QLatin1Char('.');
        text += fields[i].trimmed().left(3).leftJustified(3, QLatin1Char(' '));
    }
    IPMaskEdit->setText(text);
}

int TSetIPDlg::SelectedPause() const { return hal::PauseOfTrafficLevel(cmbNetTrafic->currentIndex()); }

void TSetIPDlg::SelectPause(int pauseMs) { cmbNetTrafic->setCurrentIndex(hal::TrafficLevelOfPause(pauseMs)); }

void TSetIPDlg::showEvent(QShowEvent *event)
{
    // Accepted is reset before the dialog appears, so each showing starts as not accepted.
    FormShow();
    QDialog::showEvent(event);
}

void TSetIPDlg::FormShow() { Accepted = 0; }

void TSetIPDlg::OKBtnClick()
{
    // The flag is set before accept() closes the dialog, so the caller reads 1 once exec returns.
    Accepted = 1;
    accept();
}

void TSetIPDlg::CancelBtnClick()
{
    Accepted = 0;
    reject();
}

} // namespace halmon
