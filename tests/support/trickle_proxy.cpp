/*
 * Accepts TCP connections on a loopback port and pairs each with a new connection to a unix
 * socket, copying bytes both ways on one thread per pair. Calls that change the pace or set an end
 * only store atomics, which the running links pick up in their poll loops. A pipe stops the
 * threads: the destructor writes to it, joins them and only then closes the descriptors they poll.
 */
#include "support/trickle_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace test_support {

namespace {

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into a false return; a SIGPIPE would by default end the whole test process.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

TrickleProxy::TrickleProxy(std::string serverSocket) : serverSocket_(std::move(serverSocket)) {
    if (::pipe(wake_) != 0) return;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port in `address` is still zero, so bind lets the kernel pick a free one and getsockname
    // writes it back for port_.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
        return;
    }
    port_ = ntohs(address.sin_port);
    // Started last, because the thread uses listener_ without a lock.
    acceptor_ = std::thread([this] { Accept(); });
}

TrickleProxy::~TrickleProxy() {
    if (wake_[1] >= 0) {
        // The byte is never read, so the pipe stays readable and this one write wakes the acceptor
        // and every link.
        const char end = 'x';
        (void)!::write(wake_[1], &end, 1);
    }
    // The acceptor goes first: it alone adds to links_, so after this join the vector can no
    // longer change under the loop.
    if (acceptor_.joinable()) acceptor_.join();
    for (std::thread& link : links_) link.join();
    if (listener_ >= 0) ::close(listener_);
    for (int fd : wake_) {
        if (fd >= 0) ::close(fd);
    }
}

void TrickleProxy::Accept() {
    while (true) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents != 0) return;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, serverSocket_.c_str(), sizeof address.sun_path - 1);
        if (server < 0 ||
            ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            if (server >= 0) ::close(server);
            ::close(client);
            continue;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // The link's thread now owns both descriptors; Forward closes them when it ends.
        links_.emplace_back([this, client, server] { Forward(client, server); });
    }
}

void TrickleProxy::Forward(int client, int server) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point nextByte = Clock::now();
    bool trickling = false;
    long left = -1;  // bytes of the answer still to pass before the link ends; -1: no end
    char buffer[65536];
    while (true) {
        if (!trickling && start_.load() == Start::Now) {
            trickling = true;
            nextByte = Clock::now();
        }
        const auto now = Clock::now();
        // While trickling, the server's side is read only when its next byte is due.
        const bool serverDue = !trickling || now >= nextByte;
        int timeout = -1;
        if (trickling && !serverDue) {
            // The cast drops the fraction, so one is added: with 250.7 ms to go the wait is 251
            // ms, and with 0.4 ms it is 1 rather than a busy loop of zero timeouts.
            timeout = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(nextByte - now).count() + 1);
        } else if (!trickling) {
            timeout = 100;  // to notice Trickle() on a quiet link
        }
        pollfd fds[3] = {{client, POLLIN, 0},
                         {server, static_cast<short>(serverDue ? POLLIN : 0), 0},
                         {wake_[0], POLLIN, 0}};
        if (::poll(fds, 3, timeout) < 0) continue;
        if (fds[2].revents != 0) break;
        if (fds[0].revents != 0) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0 || !WriteAll(server, buffer, static_cast<std::size_t>(n))) break;
            // A request: the client has read the whole answer before it, so what the server
            // sends from here on is the answer to this one.
            const Start start = start_.load();
            if (!trickling && start == Start::NextRequest) {
                trickling = true;
                nextByte = Clock::now();
            } else if (left < 0 && start == Start::EndInTheNextAnswer) {
                left = endAfter_.load();
                if (left <= 0) break;
            }
        }
        if (fds[1].revents != 0) {
            std::size_t want = trickling ? 1 : sizeof buffer;
            // Never reads past the end point: with 10 left, a read of 4 leaves 6, and the next
            // asks for at most 6.
            if (left > 0) want = std::min(want, static_cast<std::size_t>(left));
            const ssize_t n = ::recv(server, buffer, want, 0);
            if (n <= 0 || !WriteAll(client, buffer, static_cast<std::size_t>(n))) break;
            if (trickling) nextByte = Clock::now() + std::chrono::seconds(1);
            if (left > 0 && (left -= n) == 0) break;
        }
    }
    ::close(client);
    ::close(server);
}

}  // namespace test_support
