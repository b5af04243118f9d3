// CalcArith.cpp - spectrum arithmetic of TCalcModule: the memory spectrum combined word by word
// with a constant, with the live spectrum times a factor, or with a binary spectrum file times a
// factor. Words wrap modulo 2^32 as the instrument's 32-bit counts always did.
#include "CalcUnit.h"

#include "DialogFilter.h"
#include "MClcMcaUnit.h"
#include "PathUtil.h"
#include "SpcFile.h"
#include "Prompter.h"
#include "UiTexts.h"
#include "Win.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <limits>

namespace halmon {

// Word-by-word arithmetic on spectra, done in uint32_t so overflow wraps instead of being
// undefined (0x7FFFFFFF + 1 gives INT32_MIN). LeadingInteger turns a dialog's text into the
// constant or factor, and ApplyConstant or ApplyFactor then changes SpecA in place. CalcConstant
// and ArithmeticWithFactor run the dialogs and join these steps. CalcFile first fills SpecB and
// Header from a data file through ReadDataFile, then runs the factor dialog. CalcResultWidth picks
// the channel count and mode of a result from the settings of its two operands.
int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t WrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t WrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
// Division truncates toward zero (-7 / 2 gives -3). The -1 case is negated instead, since
// INT32_MIN / -1 overflows.
int32_t WrapDiv(int32_t a, int32_t b)
{
    if (b == -1)
        return WrapSub(0, a); // INT32_MIN / -1 wraps to INT32_MIN
    return a / b;
}

// Reads an optional '-' and then ASCII digits up to the first other character: "12abc" gives 12,
// and "" or "-" gives false. The < 128 test drops non-ASCII characters that isDigit also accepts.
bool LeadingInteger(const QString &text, int32_t &k)
{
    int i = 0;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        i = 1;
    int64_t v = 0;
    int digits = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i, ++digits)
        v = std::min<int64_t>(v * 10 + (text[i].unicode() - '0'), int64_t(1) << 40);
    if (digits == 0)
        return false;
    // An edit holds at most 8 characters; longer numbers are held at the 32-bit limits.
    v = negative ? -v : v;
    k = int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    return true;
}

// Division by k < 1 returns false before any word changes, and the caller then beeps. For example,
// 7 with Div and k = 2 gives 3.
bool ApplyConstant(ArithOp op, int32_t k, Spectrum &a)
{
    switch (op) {
    case ArithOp::Add:
        for (int32_t &w : a)
            w = WrapAdd(w, k);
        break;
    case ArithOp::Sub:
        for (int32_t &w : a)
            w = WrapSub(w, k);
        break;
    case ArithOp::Mul:
        for (int32_t &w : a)
            w = WrapMul(w, k);
        break;
    case ArithOp::Div:
        if (k < 1)
            return false;
        for (int32_t &w : a)
            w = WrapDiv(w, k);
        break;
    }
    return true;
}

// b is indexed for every word of a, so it must hold at least a.size() words. For example, a = 10,
// b = 3, k = 2 with Add gives 16. Under Div, words where k < 1 or b*k wraps to 0 stay unchanged.
void ApplyFactor(ArithOp op, int32_t k, Spectrum &a, const Spectrum &b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int32_t bk = WrapMul(b[i], k);
        switch (op) {
        case ArithOp::Add: a[i] = WrapAdd(a[i], bk); break;
        case ArithOp::Sub: a[i] = WrapSub(a[i], bk); break;
        case ArithOp::Mul: a[i] = WrapMul(a[i], bk); break;
        case ArithOp::Div:
            if (k >= 1 && bk != 0)
                a[i] = WrapDiv(a[i], bk);
            break;
        }
    }
}

// For example, with M a 1024-channel PHA and O a 4096-channel PHA, the second test widens w to
// 4096 and the result stays PHA.
int CalcResultWidth(const hal::SlotSettings &m, const hal::SlotSettings *o, hal::SlotSettings &cal)
{
    int w = m.Mode == 1 ? m.PhaChannels : m.McsChannels;
    cal = m;
    if (o) {
        if (m.PhaChannels > o->PhaChannels || m.McsChannels > o->McsChannels)
            w = m.Mode == 1 ? std::max(m.PhaChannels, o->PhaChannels) : std::max(m.McsChannels, o->McsChannels);
        if (m.PhaChannels < o->PhaChannels || m.McsChannels < o->McsChannels) {
            if (o->Mode == 1) {
                w = std::max(m.PhaChannels, o->PhaChannels);
                cal.PhaChannels = uint16_t(w);
            } else {
                w = std::max(m.McsChannels, o->McsChannels);
                cal.McsChannels = uint16_t(w);
            }
            // Operands of one mode give a result of that mode (the copy of M holds it); only a
            // PHA and an MCS spectrum together are told apart by the channel counts.
            if ((m.Mode == 1) != (o->Mode == 1))
                cal.Mode = cal.McsChannels < cal.PhaChannels ? 1 : 0;
        }
    }
    // The last line stores the width in PhaChannels whatever the result's mode.
    w = std::min(w, hal::MaxChannels);
    cal.PhaChannels = uint16_t(w);
    return w;
}

void TCalcModule::CalcConstant()
{
    TAddMEMDlg dlg;
    dlg.setWindowTitle(MsgText[0]);
    dlg.FormShow();
    win::CurrentPrompter().ExecModal(dlg);
    Accepted = dlg.Accepted;
    if (!Accepted)
        return;
    int32_t k = 0;
    // The text is parsed again because the dialog keeps only its text. The operator index is
    // clamped to 0..3, so any index maps to an operator.
    if (!LeadingInteger(dlg.MaskEdit1->text(), k)) {
        Accepted = 0;
        return;
    }
    if (!ApplyConstant(ArithOp(std::clamp(dlg.ComboBox1->currentIndex(), 0, 3)), k, SpecA)) {
        // A division by k < 1 leaves SpecA unchanged and reports Accepted = 0.
        win::MessageBeep(0);
        Accepted = 0;
    }
}

// SpecB must already hold the operand, because only the dialog runs here.
void TCalcModule::ArithmeticWithFactor(const QString &caption, const QString &operandLabel)
{
    TMemClcMcaDlg dlg;
    dlg.setWindowTitle(caption);
    dlg.Label2->setText(operandLabel);
    dlg.FormShow();
    win::CurrentPrompter().ExecModal(dlg);
    Accepted = dlg.Accepted;
    if (!Accepted)
        return;
    int32_t k = 0;
    if (!LeadingInteger(dlg.MaskEdit1->text(), k)) {
        Accepted = 0;
        return;
    }
    ApplyFactor(ArithOp(std::clamp(dlg.ComboBox1->currentIndex(), 0, 3)), k, SpecA, SpecB);
}

void TCalcModule::CalcMca() { ArithmeticWithFactor(MsgText[0], UiTextOf(UiText::ArithMcaClose)); }

int TCalcModule::CalcFile()
{
    // Nonzero results pass through unchanged: 1 for a cancelled file choice, -2 for a file that
    // failed to open, otherwise the decoder's code.
    const int r = ReadDataFile(MsgText[1]);
    if (r != 0)
        return r;
    DataName = QFileInfo(DataName).fileName();
    ArithmeticWithFactor(MsgText[0] + QStringLiteral(" ") + DataName, UiTextOf(UiText::ArithFileClose));
    return 0;
}

int TCalcModule::ReadDataFile(const QString &title)
{
    const QString name = win::CurrentPrompter().OpenFileName(
        title, QString(), hal::DialogFilter(QStringLiteral("Kivo Form(KIVO Data(*.DAT)|*.DAT|All(*.*)|*.*|")));
    if (name.isEmpty())
        return 1;
    DataName = name;
    QFile f;
    if (!hal::OpenForReading(f, name)) {
        CalcMessage(win::MsgIcon::Critical, QStringLiteral("Open File\n") + MsgText[2]);
        return -2;
    }
    // Reading is bounded, so a longer file is truncated to SpcFileMaxUsefulBytes.
    const QByteArray bytes = f.read(qint64(hal::SpcFileMaxUsefulBytes));
    f.close();
    bool wrongType = false;
    const int r = DecodeOperandFile(bytes, Header, SpecB, wrongType);
    // A wrong type only warns. The decoder's result is still returned, so the caller decides
    // whether SpecB is used.
    if (wrongType)
        CalcMessage(win::MsgIcon::Question, QStringLiteral("Open Type\n\nWrong file type !\nchange normal header."));
    if (r == OperandCutShort)
        CalcMessage(win::MsgIcon::Critical,
                    QStringLiteral("Open File\n%1\nThe file holds fewer counts than the %2 channels its header gives: "
                                   "it was cut short and is not used.")
                        .arg(name)
                        .arg(Header.Mode == 1 ? Header.PhaChannels : Header.McsChannels));
    return r;
}

} // namespace halmon
