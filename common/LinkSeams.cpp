// LinkSeams.cpp - the production seams and the ping check.
#include "LinkSeams.h"

#include "Win.h"
#include "sondar.h"

#include <QCursor>
#include <QGuiApplication>

#include <arpa/inet.h>

namespace hal {

int SondarPing(const char *address, std::string &version)
{
    int16_t major = 0, minor = 0, timeout = 0, tries = 0;
    alignas(8) unsigned char context[256] = {};
    char text[SONDAR_VERSION_SIZE] = {};
    PingCreate(&major, &minor, &timeout, &tries, context, text);
    int result = PingNotOpened;
    if (PingOpen(address, context) == 0)
        result = Ping(context) == 0 ? PingAnswered : PingNoAnswer;
    PingDelete();
    PingClose(context);
    text[sizeof text - 1] = 0;
    version = text;
    return result;
}

TComSeams DefaultSeams()
{
    TComSeams s;
    s.Beep = [](unsigned type) { win::MessageBeep(type); };
    s.Sleep = [](int ms) { win::Sleep(ms); };
    s.BusyCursor = [](bool busy) {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return;
        if (busy)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else if (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    };
    s.Ping = SondarPing;
    return s;
}

bool PingCheck(const TComSeams &seams, const char *address, int attempts, int pauseMs, std::string &version)
{
    bool answered = true;
    for (int i = 0; i < attempts; ++i) {
        const int r = seams.Ping ? seams.Ping(address, version) : PingAnswered;
        if (r != PingNotOpened)
            answered = r == PingAnswered;
        if (pauseMs > 0 && seams.Sleep)
            seams.Sleep(pauseMs);
        if (answered)
            break;
    }
    return answered;
}

bool UsableAddress(const std::string &address)
{
    // A dotted IPv4 address as the link's transport reads it, naming one host: 0.0.0.0 would
    // reach this machine itself, and the limited broadcast address and the multicast groups
    // (224.0.0.0/4) any number of hosts, so a start or a clear sent there could reach
    // instruments other than the one named.
    in_addr a{};
    if (inet_pton(AF_INET, address.c_str(), &a) != 1)
        return false;
    const uint32_t host = ntohl(a.s_addr);
    return host != 0 && host != 0xFFFFFFFFu && (host >> 28) != 0xEu;
}

} // namespace hal
