/*
 * sondar.cpp - the C exports of the ping library; the echo itself is in SondarEcho.cpp.
 */
#include "sondar.h"

#include "SondarEcho.h"

#include <cstdio>

static_assert(sizeof(sondar::EchoState) <= SONDAR_CONTEXT_SIZE, "the state must fit the caller's context");

extern "C" {

SONDAR_API int32_t PingCreate(int16_t *major, int16_t *minor, int16_t *timeoutMs, int16_t *tries, void *context,
                              char *versionText)
{
    if (major)
        *major = sondar::VersionMajor;
    if (minor)
        *minor = sondar::VersionMinor;
    if (timeoutMs)
        *timeoutMs = int16_t(sondar::EchoTimeoutMs);
    if (tries)
        *tries = int16_t(sondar::EchoTries);
    // A context that still holds a socket keeps it, so PingClose can release it.
    sondar::EchoState held{};
    if (context && !sondar::LoadOpenState(context, held))
        sondar::ResetContext(context);
    if (versionText)
        std::snprintf(versionText, SONDAR_VERSION_SIZE, "Sondar %d.%02d ICMP echo", sondar::VersionMajor,
                      sondar::VersionMinor);
    return 0;
}

SONDAR_API int32_t PingOpen(const char *address, void *context)
{
    return sondar::OpenEcho(address, context, sondar::SocketKind::Any);
}

SONDAR_API int32_t Ping(void *context) { return sondar::Echo(context, sondar::EchoTimeoutMs, sondar::EchoTries); }

SONDAR_API int32_t PingDelete(void)
{
    // PingCreate allocates nothing: the whole state is in the caller's context.
    return 0;
}

SONDAR_API int32_t PingClose(void *context)
{
    sondar::CloseEcho(context);
    return 0;
}

} // extern "C"
