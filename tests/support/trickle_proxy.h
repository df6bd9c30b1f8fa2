// A link that trickles: a TCP port on 127.0.0.1 that forwards every connection to a PostgreSQL
// server's unix socket, at full speed until Trickle(), and from then on hands on what the server
// sends one byte a second (what the client sends still goes at once).
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class TrickleProxy {
  public:
    explicit TrickleProxy(std::string serverSocket);
    ~TrickleProxy();
    TrickleProxy(const TrickleProxy&) = delete;
    TrickleProxy& operator=(const TrickleProxy&) = delete;

    bool ok() const { return listener_ >= 0; }
    int Port() const { return port_; }
    // From now on the server's bytes reach the clients one a second.
    void Trickle() { trickle_ = true; }

  private:
    void Accept();
    void Forward(int client, int server);

    std::string serverSocket_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};  // written once at the end: every thread leaves
    std::atomic<bool> trickle_{false};
    std::mutex mutex_;
    std::vector<std::thread> links_;
    std::thread acceptor_;
};

}  // namespace test_support
