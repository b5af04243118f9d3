/*
 * wexbrin.h - the digital I/O library the job interpreters drive: one board per program, opened
 * at the first I/O step and never closed.
 *
 * No board exists on this platform: this library is a stand-in board whose words live in a small
 * text state file per board, so a test or a user can set the inputs and watch the outputs. The
 * file is <dir>/board<N>.state, <dir> being $WEXBRIN_DIR, else $XDG_RUNTIME_DIR/wexbrin, else
 * /tmp/wexbrin-<uid>. Its lines, all numbers in hexadecimal:
 *
 *     input  00ff            the input word (edit this line to drive the inputs)
 *     output 0001            the output word
 *     pulse  0002 <until>    output bits of the last timed OUTBIT and when they drop
 *                            (milliseconds since the epoch, decimal)
 *
 * Boards are numbered 0..15. OUTBIT sets the bits of its pattern; with a time above 0 (in
 * milliseconds) the bits are a pulse and drop again once that time has passed, which any call
 * that reads the state (including Kivo_DIO_Read_Output) applies. The file is replaced whole on
 * every change (temporary file and rename), so a reader never sees half a state.
 */
#ifndef WEXBRIN_H
#define WEXBRIN_H

#include <stdint.h>

#if defined(__GNUC__)
#define WEXBRIN_API __attribute__((visibility("default")))
#else
#define WEXBRIN_API
#endif

#define WEXBRIN_BOARDS 16
#define WEXBRIN_ERR_BOARD (-1) /* board number out of range */
#define WEXBRIN_ERR_STATE (-2) /* the state file cannot be read or written */

#ifdef __cplusplus
extern "C" {
#endif

/* Opens a board (creating its state file with all words 0 when missing). 0 = opened. */
WEXBRIN_API int32_t Kivo_DIO_Open(int32_t board);
/* Reads the input word into *value. 0 or more = success, negative = error. */
WEXBRIN_API int32_t Kivo_DIO_Input(int32_t board, int32_t *value);
/* Sets the bits of `pattern` in the output word; `timeMs` above 0 makes them a pulse of that
   length. Negative = error. */
WEXBRIN_API int32_t Kivo_DIO_Output(int32_t board, int32_t pattern, int32_t timeMs);
/* Clears the bits of `pattern` in the output word. Negative = error. */
WEXBRIN_API int32_t Kivo_DIO_Reset_Output(int32_t board, int32_t pattern);
/* Reads the output word (pulses that have run out already dropped) into *value. Negative = error. */
WEXBRIN_API int32_t Kivo_DIO_Read_Output(int32_t board, int32_t *value);

#ifdef __cplusplus
}
#endif

#endif
