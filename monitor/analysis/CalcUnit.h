// CalcUnit.h - TCalcModule, the carrier of one command of the monitor's calculation menus: the
// main window creates one per command, fills its inputs from the displayed slot, runs exactly one
// operation, copies the results back when the operation was accepted, and frees it.
//
// Operations: FWHM, peak channel and smoothing (CalcUnit.cpp), spectrum arithmetic with a
// constant, the live spectrum or a spectrum file (CalcArith.cpp), peak search and automatic energy
// calibration (CalcPeak.cpp), the peak search report (PeakReport.cpp) and the user energy table
// (UsrEngUnit.cpp). Every message goes through the Prompter; nothing here talks to the instrument.
#pragma once

#include "PathUtil.h"
#include "SlotSettings.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

struct PeakFindBlock;

namespace win {
enum class MsgIcon;
}

namespace halmon {

class TReportPageSink;

using Spectrum = std::array<int32_t, hal::MaxChannels>;

// Operator index of the arithmetic dialogs' ComboBox1, in item order.
enum class ArithOp { Add = 0, Sub = 1, Mul = 2, Div = 3 };

// ---- arithmetic without widgets -----------------------------------------------------------
// Every word takes part and wraps modulo 2^32 as 32-bit integers do; a division truncates toward
// zero and INT32_MIN / -1 gives INT32_MIN.
int32_t WrapAdd(int32_t a, int32_t b);
int32_t WrapSub(int32_t a, int32_t b);
int32_t WrapMul(int32_t a, int32_t b);
int32_t WrapDiv(int32_t a, int32_t b); // b != 0

// The leading decimal integer of an edit text: an optional '-' and at least one digit; what
// follows (a '.' and its digits) is ignored. False when the text does not begin with a number.
bool LeadingInteger(const QString &text, int32_t &k);

// A := A op k. A division by k below 1 changes nothing and returns false.
bool ApplyConstant(ArithOp op, int32_t k, Spectrum &a);
// A := A op (B * k): +, -, x as written; a division with k >= 1 divides every word whose divisor
// B * k is not 0 (other words keep their value); with k < 1 nothing changes.
void ApplyFactor(ArithOp op, int32_t k, Spectrum &a, const Spectrum &b);

// The width of the Cal slot after an accepted arithmetic command, and the Cal slot's record
// (a copy of the Mem record `m`, resized as the other operand `o` asks). `other` is false for the
// constant. Channel counts compare as unsigned 16-bit values; the width is at most 8192.
int CalcResultWidth(const hal::SlotSettings &m, const hal::SlotSettings *other, hal::SlotSettings &cal);

// The second operand from a spectrum file image: its header into `header` (a header of an
// unknown MCS kind gets the normal tail and sets `wrongType`), its counts into `counts`. -1 when
// the channel count is not a power of two from 64 to 8192, OperandCutShort when the image holds
// fewer counts than its header gives (counts untouched either way); else 0.
constexpr int OperandCutShort = -3;
int DecodeOperandFile(const QByteArray &bytes, hal::SlotSettings &header, Spectrum &counts, bool &wrongType);

// ---- FWHM and peak channel ----------------------------------------------------------------
// The ROI of a header bounded to the spectrum: lo and hi within 0..8191.
void BoundRoi(int32_t &lo, int32_t &hi);
// BoundRoi, then lo raised to the first count channel of the header's mode (a PHA spectrum's
// channels 0 and 1 hold the times). False when no channel of the ROI holds a count.
bool CountedRoi(const hal::SlotSettings &h, int32_t &lo, int32_t &hi);
// Count-weighted mean channel of lo..hi in single precision; 0 when the counts sum to 0.
float Centroid(const Spectrum &s, int32_t lo, int32_t hi);
// The text of the peak channel message: the listing around the centroid and the result.
QString PeakChText(const Spectrum &s, int roi, int32_t lo, int32_t hi, float centroid);

// ---- peak search ----------------------------------------------------------------------------
// The ROI table of a finished search into a header: entries 0 .. word 7 - 1 (at most 100; entry 0
// carries no ROI, so peak k is ROI k), PeakMax the number taken. A left or right channel outside
// 0..8192 or a colour outside 0..7 refuses the whole table: false, and the header is unchanged.
bool TakeRoiTable(const PeakFindBlock &block, hal::SlotSettings &h);

// ---- texts and dialogs --------------------------------------------------------------------
// The module's message: a dialog of the given kind whose only button is Yes unless others given.
unsigned CalcMessage(win::MsgIcon icon, const QString &text, unsigned buttons = 0);
// A message of the energy calibration windows under their heading.
QString EcalMessage(const QString &text);

// The user energy table's built-in default, keV; places without an energy hold 0.
extern const std::array<float, 20> DefaultEngTable;

class TCalcModule : public QObject {
    Q_OBJECT
public:
    explicit TCalcModule(QObject *owner = nullptr);
    ~TCalcModule() override;

    // Printed report state (SetupReportPage, PrintPeakReport).
    int ReportLine = 0;
    uint8_t HeadingDone = 0;
    int LineHeight = 0;
    int LinesPerPage = 0;
    int LeftMargin = 0;
    double UnitScale = 1.0; // printer device units per x unit of the report
    // Start year, month, day, reserved, hour, minute, second, live and real time of the source.
    std::array<int32_t, 9> MeasureInfo{};
    std::unique_ptr<Spectrum> SpecAStore, SpecBStore;
    Spectrum &SpecA;  // first operand; the result of every operation that changes a spectrum
    Spectrum &SpecB;  // second operand
    hal::SlotSettings Header{}; // the source slot's record; fields an operation does not name are 0
    uint8_t Accepted = 0;
    QString DataName;
    QString StartDir;
    QString IsoPath, EngPath; // default table paths of a peak search or calibration; "*" = none
    std::array<QString, 3> MsgText;

    // Where a printed peak report goes; unset: the system's default printer.
    std::function<std::unique_ptr<TReportPageSink>()> PageSinkFactory;

    // ---- FWHM, peak channel, smoothing -------------------------------------------------------
    // -1 without ROI, and when the ROI holds no peak (both said).
    float Fwhm();
    float PeakCh();
    // Smooths the Header.PhaChannels counts of SpecA over 3, 5, 7 or 9 points; a PHA spectrum
    // (Header.Mode 1) keeps its live and real time words, which take no part.
    int Smooth(int16_t points);

    // ---- arithmetic (CalcArith.cpp) --------------------------------------------------------
    void CalcConstant();
    void CalcMca();
    int CalcFile();
    // 0 read, 1 dialog cancelled, -2 not opened, -1 channel count not allowed.
    int ReadDataFile(const QString &title);

    // ---- peak search and automatic calibration (CalcPeak.cpp) ------------------------------
    int AutoEngCalib();
    int PeakFind();
    void DefaultTablePaths();

    // ---- peak search report (PeakReport.cpp) -------------------------------------------------
    void SetupReportPage(int fontPointSize, int logPixelsY, int pageHeight, int pixelsPerInch);
    void PrintPeakReport(const PeakFindBlock &block, int calibrated, TReportPageSink &sink);
    void CopyPeakReport(const PeakFindBlock &block, int calibrated);

    // ---- user energy table (UsrEngUnit.cpp) --------------------------------------------------
    int EditUserEngTable();

private:
    void ArithmeticWithFactor(const QString &caption, const QString &operandLabel);
};

} // namespace halmon
