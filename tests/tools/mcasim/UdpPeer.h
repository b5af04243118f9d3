// UdpPeer.h - a plain UDP socket on 127.0.0.1 for the simulator's tests: sends command datagrams
// and receives replies together with their source address, as the link library would see them.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace mcasim::test {

struct Datagram {
    std::string Bytes;
    std::string FromAddress;
    uint16_t FromPort = 0;
};

class UdpPeer {
public:
    UdpPeer()
    {
        Fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (Fd < 0 || bind(Fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
            throw std::runtime_error("test peer: cannot bind 127.0.0.1");
    }
    ~UdpPeer() { close(Fd); }
    UdpPeer(const UdpPeer &) = delete;
    UdpPeer &operator=(const UdpPeer &) = delete;

    void Send(const std::string &address, uint16_t port, const std::string &bytes) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        inet_pton(AF_INET, address.c_str(), &to.sin_addr);
        sendto(Fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    }

    // The next datagram, or nullopt when none came within the wait (a generous bound: replies
    // that are expected arrive in well under a millisecond).
    std::optional<Datagram> Receive(int waitMs = 3000) const
    {
        pollfd p{Fd, POLLIN, 0};
        if (poll(&p, 1, waitMs) != 1)
            return std::nullopt;
        std::vector<char> buf(70000);
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = recvfrom(Fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr *>(&from), &len);
        if (n < 0)
            return std::nullopt;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        return Datagram{std::string(buf.data(), size_t(n)), text, ntohs(from.sin_port)};
    }

private:
    int Fd = -1;
};

} // namespace mcasim::test
