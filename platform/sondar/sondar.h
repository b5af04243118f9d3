/*
 * sondar.h - the ping library: one ICMP echo to an instrument before the link is opened.
 *
 * Per attempt a caller runs PingCreate, PingOpen, Ping (only when PingOpen returned 0), PingDelete
 * and PingClose. The context is the caller's buffer (at least SONDAR_CONTEXT_SIZE bytes); the
 * library keeps the socket and the target address in it and holds no other state.
 */
#ifndef SONDAR_H
#define SONDAR_H

#include <stdint.h>

#if defined(__GNUC__)
#define SONDAR_API __attribute__((visibility("default")))
#else
#define SONDAR_API
#endif

#define SONDAR_CONTEXT_SIZE 192 /* callers pass 192 or 256 bytes */
#define SONDAR_VERSION_SIZE 128

#ifdef __cplusplus
extern "C" {
#endif

/* Prepares a context and fills the version text (NUL-terminated, at most 127 characters).
   The four out-values: the library's major and minor version, the echo time-out in ms and the
   number of echo requests per Ping. Returns 0. */
SONDAR_API int32_t PingCreate(int16_t *major, int16_t *minor, int16_t *timeoutMs, int16_t *tries,
                              void *context, char *versionText);
/* Resolves the dotted IPv4 address and opens the ICMP socket. 0 = ready; negative on failure
   (bad address, no ICMP socket allowed). */
SONDAR_API int32_t PingOpen(const char *address, void *context);
/* Sends echo requests and waits for the matching reply. 0 = the host answered; negative otherwise. */
SONDAR_API int32_t Ping(void *context);
/* Releases what PingCreate prepared. Returns 0. */
SONDAR_API int32_t PingDelete(void);
/* Closes the socket held in the context; safe on a context that was never opened. Returns 0. */
SONDAR_API int32_t PingClose(void *context);

#ifdef __cplusplus
}
#endif

#endif /* SONDAR_H */
