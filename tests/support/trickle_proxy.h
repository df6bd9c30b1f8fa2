// A link that trickles: a TCP port on 127.0.0.1 that forwards every connection to a PostgreSQL
// server's unix socket, at full speed until Trickle(), and from then on hands on what the server
// sends one byte a second (what the client sends still goes at once). It can also end each link
// a given number of bytes into the server's next answer.
#pragma once

#include <atomic>
#include <cstdint>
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
    void Trickle() { start_ = Start::Now; }
    // The same, but on each link only from the client's next request on: the answer the server
    // is sending now still arrives whole, and the next one trickles from its first byte.
    void TrickleFromTheNextRequest() { start_ = Start::NextRequest; }
    // Each link ends once `bytes` of the server's answer to the client's next request have
    // reached the client.
    void EndInTheNextAnswer(long bytes) {
        endAfter_ = bytes;
        start_ = Start::EndInTheNextAnswer;
    }

  private:
    enum class Start : std::uint8_t { Not, Now, NextRequest, EndInTheNextAnswer };
    void Accept();
    void Forward(int client, int server);

    std::string serverSocket_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};  // written once at the end: every thread leaves
    std::atomic<Start> start_{Start::Not};
    std::atomic<long> endAfter_{0};
    std::mutex mutex_;
    std::vector<std::thread> links_;
    std::thread acceptor_;
};

}  // namespace test_support
