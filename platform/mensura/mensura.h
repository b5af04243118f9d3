/*
 * mensura.h - the calculation library Mensura: ROI areas, FWHM, smoothing, the quadratic energy
 * fit, peak search, automatic energy calibration and the energy table files (.eng).
 *
 * A spectrum argument is the caller's array of MENSURA_CHANNELS signed 32-bit counts, word k
 * holding channel k; the library never reads or writes outside it. Floats are 32-bit IEEE,
 * texts NUL-terminated 8-bit (UTF-8). The records below are exchanged byte for byte with the
 * monitor's calculation module, so their layout is fixed: every offset is checked at compile time.
 *
 * Every function checks its arguments; on a bad argument it returns a negative value (or -1.0f)
 * and leaves every output untouched.
 */
#ifndef MENSURA_H
#define MENSURA_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define MENSURA_API __attribute__((visibility("default")))
#else
#define MENSURA_API
#endif

#ifdef __cplusplus
#define MENSURA_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define MENSURA_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#define MENSURA_CHANNELS 8192   /* words of every spectrum argument */
#define MENSURA_VERSION_SIZE 128
#define MENSURA_ENG_LINES 20    /* energies of a UserEngTable; 0 = unused place */
#define MENSURA_MAX_PEAKS 100   /* per-peak and ROI table entries of a PeakFindBlock */
#define MENSURA_PATH_SIZE 64

/* FileEngRead results */
#define MENSURA_ENG_CANNOT_OPEN (-11)
#define MENSURA_ENG_CANNOT_READ (-12)

#pragma pack(push, 1)

/* The parameters of a peak search or automatic energy calibration: 20 32-bit words. */
typedef struct PeakFindParams {
    int32_t Channels;        /* 0: channel count of the spectrum, 1..8192 */
    int32_t StartCh;         /* 1: first channel searched */
    int32_t StopCh;          /* 2: last channel searched (clamped to Channels - 1) */
    float Sensitivity;       /* 3: filter significance threshold, in standard deviations */
    int32_t Fwhm;            /* 4: estimated FWHM in channels */
    int32_t FilterWidth;     /* 5: filter half-width in channels; raised to 1.5 FWHM when smaller */
    int32_t Recognize;       /* 6: consecutive channels above the threshold a peak needs */
    int32_t MaxPeaks;        /* 7: in: most peaks reported (<= 100); out: ROI entries to take over */
    float IsoDiff;           /* 8: keV allowed between a peak and its isotope table line (the report's) */
    float EngDiff;           /* 9: keV allowed between a peak and an energy table line */
    int32_t CalibType;       /* 10: 1 gain and offset search, 2 anchored at a known peak */
    float KnownCh;           /* 11: known peak channel (type 2; 0 = none) */
    float KnownEnergy;       /* 12: its energy in keV (type 2) */
    int32_t Reserved[7];     /* 13..19 */
} PeakFindParams;

/* The caller's calibration work region; the parameters at byte 84 are the EngCalibParams. */
typedef struct CalibWorkArea {
    uint8_t Unused0[84];
    PeakFindParams Params;            /* 84 */
    char IsoPath[MENSURA_PATH_SIZE];  /* 164 */
    char EngPath[MENSURA_PATH_SIZE];  /* 228 */
    char DataName[MENSURA_PATH_SIZE]; /* 292 */
    uint8_t Unused356[8];
    char CalibText[8];                /* 364: which calibration type ran, written by CalcEngCalib */
    float Coefficients[3];            /* 372: A, B, C */
    uint8_t Unused384[2040];
    char Comment[MENSURA_PATH_SIZE];  /* 2424 */
    int32_t MeasureInfo[9];           /* 2488: year, month, day, reserved, h, m, s, live, real */
    uint8_t Unused2524[380];
} CalibWorkArea;

/* The record of one peak search: parameters and texts in, per-peak results and ROI table out. */
typedef struct PeakFindBlock {
    uint8_t Unused0[68];
    PeakFindParams Params;                   /* 68 */
    char DataName[MENSURA_PATH_SIZE];        /* 148 */
    char IsoPath[MENSURA_PATH_SIZE];         /* 212 */
    char EngPath[MENSURA_PATH_SIZE];         /* 276 */
    uint8_t Unused340[64];
    int32_t PeakCount;                       /* 404: rows of the report */
    int32_t CalibResult;                     /* 408 */
    char CalibText[8];                       /* 412 */
    float Coefficients[3];                   /* 420: energy = A*ch^2 + B*ch + C, keV */
    float FwhmCoef[2];                       /* 432: FWHM[keV] = a*sqrt(E) + b */
    uint8_t Unused440[96];
    int32_t RoiLeft[MENSURA_MAX_PEAKS];      /* 536: ROI table; entry 0 = no ROI */
    int32_t RoiRight[MENSURA_MAX_PEAKS];     /* 936 */
    int32_t RoiColor[MENSURA_MAX_PEAKS];     /* 1336: 0..7 */
    int32_t IsoIndex[MENSURA_MAX_PEAKS];     /* 1736: nearest isotope table entry, -1 = none */
    float PeakCh[MENSURA_MAX_PEAKS];         /* 2136: centroid, channels */
    float NetCounts[MENSURA_MAX_PEAKS];      /* 2536 */
    float BackCounts[MENSURA_MAX_PEAKS];     /* 2936: background under the peak's ROI */
    float Error[MENSURA_MAX_PEAKS];          /* 3336: sigma of the net counts over the net counts */
    float FwhmCh[MENSURA_MAX_PEAKS];         /* 3736 */
    int32_t Flag[MENSURA_MAX_PEAKS];         /* 4136: >= 1 energy table line number, -1 weak, 0 */
    char Comment[MENSURA_PATH_SIZE];         /* 4536 */
    int32_t StartTime[7];                    /* 4600: year, month, day, reserved, h, m, s */
    int32_t LiveTime;                        /* 4628 */
    int32_t RealTime;                        /* 4632 */
    uint8_t Unused4636[500];
} PeakFindBlock;

#pragma pack(pop)

typedef CalibWorkArea EngCalibParams;

MENSURA_STATIC_ASSERT(sizeof(PeakFindParams) == 80, "PeakFindParams is 20 words");
MENSURA_STATIC_ASSERT(offsetof(PeakFindParams, Sensitivity) == 12, "word 3");
MENSURA_STATIC_ASSERT(offsetof(PeakFindParams, MaxPeaks) == 28, "word 7");
MENSURA_STATIC_ASSERT(offsetof(PeakFindParams, IsoDiff) == 32, "word 8");
MENSURA_STATIC_ASSERT(offsetof(PeakFindParams, EngDiff) == 36, "word 9");
MENSURA_STATIC_ASSERT(offsetof(PeakFindParams, CalibType) == 40, "word 10");
MENSURA_STATIC_ASSERT(offsetof(PeakFindParams, KnownCh) == 44, "word 11");
MENSURA_STATIC_ASSERT(offsetof(PeakFindParams, KnownEnergy) == 48, "word 12");
MENSURA_STATIC_ASSERT(offsetof(PeakFindParams, Reserved) == 52, "word 13");

MENSURA_STATIC_ASSERT(sizeof(CalibWorkArea) == 2904, "work region size");
MENSURA_STATIC_ASSERT(offsetof(CalibWorkArea, Params) == 84, "parameters");
MENSURA_STATIC_ASSERT(offsetof(CalibWorkArea, IsoPath) == 164, "isotope path");
MENSURA_STATIC_ASSERT(offsetof(CalibWorkArea, EngPath) == 228, "energy path");
MENSURA_STATIC_ASSERT(offsetof(CalibWorkArea, DataName) == 292, "data name");
MENSURA_STATIC_ASSERT(offsetof(CalibWorkArea, CalibText) == 364, "calibration text");
MENSURA_STATIC_ASSERT(offsetof(CalibWorkArea, Coefficients) == 372, "coefficients");
MENSURA_STATIC_ASSERT(offsetof(CalibWorkArea, Comment) == 2424, "comment");
MENSURA_STATIC_ASSERT(offsetof(CalibWorkArea, MeasureInfo) == 2488, "measurement values");

MENSURA_STATIC_ASSERT(sizeof(PeakFindBlock) == 5136, "block size");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, Params) == 68, "parameters");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, DataName) == 148, "data name");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, IsoPath) == 212, "isotope path");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, EngPath) == 276, "energy path");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, PeakCount) == 404, "peak count");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, CalibResult) == 408, "calibration result");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, CalibText) == 412, "calibration text");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, Coefficients) == 420, "coefficients");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, FwhmCoef) == 432, "FWHM calibration");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, RoiLeft) == 536, "ROI left");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, RoiRight) == 936, "ROI right");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, RoiColor) == 1336, "ROI colour");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, IsoIndex) == 1736, "isotope index");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, PeakCh) == 2136, "peak channel");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, NetCounts) == 2536, "net counts");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, BackCounts) == 2936, "background");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, Error) == 3336, "error");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, FwhmCh) == 3736, "FWHM");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, Flag) == 4136, "flag");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, Comment) == 4536, "comment");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, StartTime) == 4600, "start time");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, LiveTime) == 4628, "live time");
MENSURA_STATIC_ASSERT(offsetof(PeakFindBlock, RealTime) == 4632, "real time");

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the version text (at most 127 characters) into a 128-byte buffer. Returns 0, -1 on null. */
MENSURA_API int32_t Mensura_Ver(char *text);

/* Gross sum of channels left..right and the net area over a background taken from the channels
   just outside the range (the monitor's ROI report rule); *third receives the subtracted
   background (may be null). Returns the net area, or -1.0f with nothing written on a bad range. */
MENSURA_API float CalcAreaNet(const int32_t *spectrum, int32_t left, int32_t right, float *gross,
                              float *net, float *third);

/* CalcAreaNet of a spectrum whose words below `first` hold no counts (2 for a PHA spectrum, whose
   words 0 and 1 hold the live and real times): the outside channels are read within
   first..MENSURA_CHANNELS-1, and left must not lie below first. CalcAreaNet is first = 0. */
MENSURA_API float CalcAreaNetFrom(const int32_t *spectrum, int32_t first, int32_t left, int32_t right,
                                  float *gross, float *net, float *third);

/* FWHM in channels of the highest peak in first..last, above the straight background through the
   range's end channels; -1.0f when there is no peak or an argument is bad. */
MENSURA_API float CalcFwhmCal(const int32_t *spectrum, int32_t first, int32_t last);

/* Smooths channels 0..count-1 in place with binomial weights of 3, 5, 7 or 9 points; the
   (points-1)/2 channels at each end stay unchanged. 0 = done, -1 = bad argument (untouched). */
MENSURA_API int32_t CalcSmooth(int32_t *spectrum, int32_t points, int32_t count);

/* Least-squares energy = a*ch^2 + b*ch + c over n points (0..20) into coefficients {a, b, c}.
   Two distinct channels give a line (a = 0). 0 = fitted; -1 = bad argument or too few distinct
   channels, coefficients untouched. */
MENSURA_API int32_t CalcKaikiSquare(const float *channels, const float *energies, int32_t n,
                                    float *coefficients);

/* Automatic energy calibration of the spectrum from the lines of the energy table file.
   params is the caller's work region (its parameters at byte 84); the library writes the text of
   the calibration type that ran at byte 364. Returns the number of table lines matched (>= 2) and
   writes {A, B, C}; negative on failure: -1 bad argument, -2 unreadable energy table, -3 too few
   peaks, -4 no consistent match. */
MENSURA_API int32_t CalcEngCalib(const int32_t *spectrum, EngCalibParams *params,
                                 const char *engTablePath, float *coefficients);

/* Peak search over the block's parameters; fills its result fields. Returns the number of peaks
   (>= 0), or -1 on a bad argument with the block untouched. */
MENSURA_API int32_t CalcControlPeakFind(const int32_t *spectrum, PeakFindBlock *block);

/* Reads an energy table file into table[0..n-1] (n = 20). 0 = read, -11 = cannot open,
   -12 = cannot read (bad signature, missing or bad value, bad n); the table is untouched unless 0. */
MENSURA_API int32_t FileEngRead(const char *path, float *table, int32_t n);

/* Stores table[0..n-1] (n = 20) as an energy table file, replacing the whole old file.
   0 = stored; negative on failure (the old file stays intact). */
MENSURA_API int32_t FileEngWrite(const char *path, const float *table, int32_t n);

#ifdef __cplusplus
}
#endif

#endif /* MENSURA_H */
