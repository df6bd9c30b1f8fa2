/*
 * Gives tests a loopback peer that accepts a TCP connection but sends nothing, and counts this
 * process's threads from /proc. The listening socket does not block, so a test polls Accepted()
 * until the client is there. The counting functions all build on ThreadIds().
 */
#include "support/silent_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/worker_threads.h"
#include "support/test_support.h"

namespace test_support {

SilentServer::SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    // The port stays zero, so bind() picks a free one, which getsockname() reads back.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(fd_, 4);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
}

SilentServer::~SilentServer() {
    HangUp();
    ::close(fd_);
}

bool SilentServer::Accepted() {
    // With no client waiting, accept4() returns -1 at once and the next call tries again; a client
    // already taken is kept until HangUp().
    if (client_ < 0) client_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    return client_ >= 0;
}

void SilentServer::HangUp() {
    if (client_ >= 0) ::close(client_);
    client_ = -1;
}

std::set<int> ThreadIds() {
    // ThreadSanitizer starts a thread of its own with the first thread of the program: one is
    // started and joined first, so that the list includes it from the first call on.
    static const bool warmedUp = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)warmedUp;
    std::set<int> ids;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ids.insert(std::atoi(it->path().filename().c_str()));
    }
    return ids;
}

int ThreadCount() {
    // Both sizes become int before the subtraction, so it cannot wrap: 5 listed tasks with 2 kept
    // workers give 3.
    return static_cast<int>(ThreadIds().size()) -
           static_cast<int>(platform::CWorkerThreads::OfProgram().Kept());
}

int ThreadsStartedSince(const std::set<int>& before) {
    int started = 0;
    for (const int id : ThreadIds()) started += before.count(id) == 0 ? 1 : 0;
    return started;
}

bool ThreadCountFallsTo(int count) {
    return PollUntil([count] { return ThreadCount() <= count; });
}

}  // namespace test_support
