/*
 * halnet.h - public interface of Halnet (libhalnet.so), the UDP link to the network MCAs.
 *
 * Every export is a plain C function with an undecorated name. Argument and result widths are
 * part of the interface: callers test most results as 16-bit values, and only for their sign.
 *
 * Result codes shared by the instrument exports:
 *    >= 0  success: the reply length in bytes, 1/0 (the reply mode) for the setting commands
 *          that report it, or the state (1 acquiring, 0 stopped) for the status calls
 *    -1    a block reply of the wrong length, or a memory size the zero/gain correction
 *          does not handle
 *    -2    an argument out of range (also Kivo_HALNETDEV_Open with a module above 31)
 *    -3    no reply within the reply time-out
 *    -99   module number 32 or above (0xFF9D from the 16-bit exports)
 *
 * A socket failure inside a transaction leaves the export as a C++ exception of class
 * EHalnetError (empty message); the export then returns no result. C++ callers guard every call.
 * The library is not thread-safe: call it from one thread.
 */
#ifndef HALNET_H
#define HALNET_H

#include <stdint.h>

#if defined(__GNUC__)
#define HALNET_API __attribute__((visibility("default")))
#else
#define HALNET_API
#endif

#define HALNET_MAX_MODULES 32
#define HALNET_PORT 36051
#define HALNET_MAX_REPLY 65280
#define HALNET_VERSION_TEXT "Halnetx Ver.1.0.0.1 16/Sep/2005"

#ifdef __cplusplus
#include <exception>

/* The library's base exception class; raised only for socket failures, with an empty message. */
class HALNET_API EHalnetError : public std::exception {
public:
    EHalnetError() noexcept;
    ~EHalnetError() override;
    const char *what() const noexcept override;
};

class TUDPModule;
extern "C" {
#else
typedef struct TUDPModule TUDPModule;
#endif

/* The library's one data module; created by WinSock_Init, freed by WinSock_End. */
extern HALNET_API TUDPModule *UDPModule;

/* Set-up and tear-down */
HALNET_API int32_t WinSock_Init(void);
HALNET_API int32_t WinSock_End(void);
HALNET_API int32_t Kivonet_Open(uint16_t port, int32_t timeoutMs);
HALNET_API void Kivonet_Close(void);
/* on = 1: the program gives up its instruments (it is ending). Every transaction from then on
   fails at once (-3) without sending, and one whose send is under way awaits no reply, so an
   export of several transactions (the open, the preset chains) ends after the one under way; an
   open cut short so returns -3 and leaves the module closed. on = 0 ends that: the reply a
   transaction given up still had coming is dropped by the next transaction to that instrument,
   never taken for its own. The only export any thread may call beside the others. WinSock_Init
   sets it back to 0. Returns 0. */
HALNET_API int32_t Kivonet_Give_Up(int32_t on);
/* Each command of a preset chain (Kivo_Pha_Pset, Kivo_Mcs_Pset) is sent up to `attempts` times
   while it goes unanswered (-3), in the chain's order and with its gaps; the chain stops only at a
   command that none of them answered. 1, the value after WinSock_Init, sends each once; values
   below 1 count as 1. Returns the previous value. */
HALNET_API int32_t Kivonet_Chain_Attempts(int32_t attempts);
HALNET_API int16_t Kivo_HALNETDEV_Open(int16_t module, const char *ip);
HALNET_API void Kivo_HALNETDEV_Close(int16_t module);
HALNET_API int32_t DllWait(int32_t pauseMs);
HALNET_API int32_t Halnet_Dll_Ver(char *text); /* text: at least 128 bytes */

/* Settings */
HALNET_API int32_t Kivo_Set_Repray(int16_t module, int32_t replyMode);
HALNET_API int32_t Kivo_Set_LLD(int16_t module, int32_t value);
HALNET_API int32_t Kivo_Set_ULD(int16_t module, int32_t value);
HALNET_API int32_t Kivo_Set_THRESH(int16_t module, int32_t value);
HALNET_API int32_t Kivo_Set_ZERO(int16_t module, int32_t value);
HALNET_API int32_t Kivo_Meas_Mode(int16_t module, int32_t mode);
HALNET_API int32_t Kivo_Data_Block(int16_t module, int32_t blockSize);
HALNET_API int32_t Kivo_RAM_Block(int16_t module, int32_t ramBlock);
HALNET_API int16_t Kivo_Mem_Clr_Mode(int16_t module, int32_t keepMemory);
HALNET_API int16_t Kivo_RtLt_Clr_Mode(int16_t module, int32_t keepTimes);

/* Presets: the chains send six commands; the _Sub forms only record the presets */
HALNET_API int32_t Kivo_Pha_Pset(int16_t module, int32_t memorySize, int32_t preset, int32_t unitFactor,
                                 int32_t stopMode, int16_t zeroGain);
HALNET_API int16_t Kivo_Pha_Pset_Sub(int16_t module, int32_t memorySize, int32_t preset, int32_t unitFactor,
                                     int32_t stopMode, int16_t zeroGain);
HALNET_API int32_t Kivo_Mcs_Pset(int16_t module, int32_t memorySize, int32_t sweepFactor, int32_t presetSweeps,
                                 int32_t dwellDigit, int32_t dwellUnit, int32_t mcsKind, int16_t zeroGain);
HALNET_API int16_t Kivo_Mcs_Pset_Sub(int16_t module, int32_t memorySize, int32_t sweepFactor, int32_t presetSweeps,
                                     int32_t dwellDigit, int32_t dwellUnit, int32_t mcsKind, int16_t zeroGain);

/* Control */
HALNET_API int16_t Kivo_Pha_Start(int16_t module);
HALNET_API int16_t Kivo_Pha_Stop(int16_t module);
HALNET_API int16_t Kivo_Mem_Clr(int16_t module);
/* Any command: text is the argument (at most 44 characters, else -2) and receives the reply,
   at most capacity bytes of it, without a terminating NUL. Result: the reply length. */
HALNET_API int16_t Kivo_Cmnd_IO(int16_t module, char letter, char *text, int32_t capacity);

/* Status and data */
HALNET_API int16_t Kivo_Mca_Status(int16_t module, int32_t *live, int32_t *real, int16_t *deadPercent);
HALNET_API int16_t Kivo_Mcs_Status(int16_t module, int32_t *progress);
HALNET_API int16_t Kivo_R_L_time(int16_t module, int32_t *live, int32_t *real);
HALNET_API int16_t Kivo_Dtime(int16_t module);
HALNET_API int32_t Kivo_PHA_Read(int16_t module, int32_t block, int32_t *destination);
HALNET_API int32_t Kivo_PHA_AllRead(int16_t module, int32_t *destination); /* 4096 words */
/* Kivo_Zero_Gain may run on another thread than the other calls, beside them. */
HALNET_API int32_t Kivo_Zero_Gain(int16_t module, int32_t *spectrum);      /* 4096 words */

/* Byte order */
HALNET_API int32_t Kivo_Biend_t(void);
HALNET_API int32_t Kivo_Biend_l(int32_t value);
HALNET_API int16_t Kivo_Biend_s(int16_t value);
HALNET_API int32_t Kivo_Biend_l_a(int32_t count, int32_t *array);
HALNET_API int32_t Kivo_Biend_s_a(int32_t count, int16_t *array);

#ifdef __cplusplus
}
#endif

#endif /* HALNET_H */
