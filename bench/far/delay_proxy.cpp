// A far link on loopback: a TCP port on 127.0.0.1 that forwards each connection to a server
// (a unix socket path, or HOST:PORT) and hands on every chunk of bytes, in each direction, a
// fixed delay after it came. Bandwidth is not limited; order is kept. It stops by itself
// after --seconds (default 900), or at SIGTERM or SIGINT.
//
//   tarvolent_delay_proxy --to /tmp/dir/.s.PGSQL.5432 --delay-ms 25 [--port 0] [--seconds 900]
//                         [--log-queries FILE]
//
// It prints "port N" on its first line once it listens. With --log-queries it writes the text
// of every statement a PostgreSQL client sends (simple Query and Parse messages) as
// "TURN<tab>TEXT" ended by a zero byte, TURN counting the client's turns on its connection (the
// statements sent before the server's next answer share one), so that another client can
// replay the same statements in as many turns.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> g_stop{false};
std::chrono::milliseconds g_delay{25};
std::string g_target;
std::FILE* g_queryLog = nullptr;
std::mutex g_logMutex;

void OnSignal(int) { g_stop = true; }

int ConnectTarget() {
    if (!g_target.empty() && g_target[0] == '/') {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (g_target.size() >= sizeof address.sun_path) return -1;
        std::memcpy(address.sun_path, g_target.c_str(), g_target.size() + 1);
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            fd = -1;
        }
        return fd;
    }
    const auto colon = g_target.rfind(':');
    if (colon == std::string::npos) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(g_target.c_str() + colon + 1)));
    if (::inet_pton(AF_INET, g_target.substr(0, colon).c_str(), &address.sin_addr) != 1) return -1;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        fd = -1;
    }
    if (fd >= 0) {
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return fd;
}

// Finds the statements in what a PostgreSQL client sends: after the untyped start-up packets
// (SSL and GSS requests, the start-up message), typed messages of a type byte and a length.
class QueryLogger {
  public:
    // `answers` counts what the server sent on this connection so far.
    explicit QueryLogger(const std::atomic<std::uint64_t>& answers) : answers_(answers) {}

    void Feed(const char* data, std::size_t size) {
        if (g_queryLog == nullptr) return;
        buffer_.append(data, size);
        for (;;) {
            const std::size_t head = startup_ ? 4 : 5;
            if (buffer_.size() < head) return;
            const unsigned char* p =
                reinterpret_cast<const unsigned char*>(buffer_.data()) + (startup_ ? 0 : 1);
            const std::uint32_t length = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                         (std::uint32_t{p[2]} << 8) | p[3];
            const std::size_t whole = (startup_ ? 0 : 1) + length;
            if (length < 4 || buffer_.size() < whole) return;
            if (startup_) {
                // 80877103 asks for SSL, 80877104 for GSS encryption: the start-up follows.
                const std::uint32_t code = length >= 8 ? (std::uint32_t{p[4]} << 24) |
                                                             (std::uint32_t{p[5]} << 16) |
                                                             (std::uint32_t{p[6]} << 8) | p[7]
                                                       : 0;
                if (code != 80877103 && code != 80877104) startup_ = false;
            } else {
                const char type = buffer_[0];
                const char* body = buffer_.data() + 5;
                const std::size_t bodySize = whole - 5;
                if (type == 'Q') {
                    Log(std::string(body, strnlen(body, bodySize)));
                } else if (type == 'P') {
                    const std::size_t name = strnlen(body, bodySize);
                    if (name + 1 < bodySize) {
                        Log(std::string(body + name + 1,
                                        strnlen(body + name + 1, bodySize - name - 1)));
                    }
                }
            }
            buffer_.erase(0, whole);
        }
    }

  private:
    void Log(const std::string& statement) {
        const std::uint64_t answers = answers_.load();
        if (turn_ == 0 || answers != answersAtTurn_) {
            ++turn_;
            answersAtTurn_ = answers;
        }
        std::lock_guard<std::mutex> lock(g_logMutex);
        std::fprintf(g_queryLog, "%llu\t", static_cast<unsigned long long>(turn_));
        std::fwrite(statement.data(), 1, statement.size(), g_queryLog);
        std::fputc('\0', g_queryLog);
        std::fflush(g_queryLog);
    }
    const std::atomic<std::uint64_t>& answers_;
    std::uint64_t answersAtTurn_ = 0;
    std::uint64_t turn_ = 0;
    std::string buffer_;
    bool startup_ = true;
};

// One direction of one connection: what is read from `from` is written to `to` g_delay later.
class DelayedPipe {
  public:
    // `reads` counts the chunks read from `from`; with `logQueries` the statements read are
    // logged, their turns told by `answers`.
    DelayedPipe(int from, int to, std::atomic<std::uint64_t>& reads,
                const std::atomic<std::uint64_t>* answers)
        : from_(from), to_(to), reads_(reads), answers_(answers) {}

    void Run() {
        std::thread writer([this] { Write(); });
        std::vector<char> buffer(64 * 1024);
        std::atomic<std::uint64_t> none{0};
        QueryLogger logger(answers_ ? *answers_ : none);
        for (;;) {
            const ssize_t n = ::read(from_, buffer.data(), buffer.size());
            if (n <= 0) break;
            ++reads_;
            if (answers_) logger.Feed(buffer.data(), static_cast<std::size_t>(n));
            std::lock_guard<std::mutex> lock(mutex_);
            chunks_.push_back({Clock::now() + g_delay, std::string(buffer.data(), n)});
            ready_.notify_one();
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            chunks_.push_back({Clock::now() + g_delay, std::string()});  // the end
            ready_.notify_one();
        }
        writer.join();
    }

  private:
    struct Chunk {
        Clock::time_point due;
        std::string bytes;  // empty: the end of the stream
    };

    void Write() {
        for (;;) {
            Chunk chunk;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [this] { return !chunks_.empty(); });
                chunk = std::move(chunks_.front());
                chunks_.pop_front();
            }
            std::this_thread::sleep_until(chunk.due);
            if (chunk.bytes.empty()) {
                ::shutdown(to_, SHUT_WR);
                return;
            }
            std::size_t done = 0;
            while (done < chunk.bytes.size()) {
                const ssize_t n =
                    ::write(to_, chunk.bytes.data() + done, chunk.bytes.size() - done);
                if (n <= 0) {
                    // The other side is gone: stop reading this direction too.
                    ::shutdown(from_, SHUT_RD);
                    return;
                }
                done += static_cast<std::size_t>(n);
            }
        }
    }

    int from_;
    int to_;
    std::atomic<std::uint64_t>& reads_;
    const std::atomic<std::uint64_t>* answers_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Chunk> chunks_;
};

void Serve(int client) {
    const int server = ConnectTarget();
    if (server < 0) {
        ::close(client);
        return;
    }
    std::atomic<std::uint64_t> asked{0}, answered{0};
    DelayedPipe up(client, server, asked, g_queryLog != nullptr ? &answered : nullptr);
    DelayedPipe down(server, client, answered, nullptr);
    std::thread back([&down] { down.Run(); });
    up.Run();
    back.join();
    ::close(client);
    ::close(server);
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    int seconds = 900;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--to") {
            g_target = argv[i + 1];
        } else if (key == "--delay-ms") {
            g_delay = std::chrono::milliseconds(std::atoi(argv[i + 1]));
        } else if (key == "--port") {
            port = std::atoi(argv[i + 1]);
        } else if (key == "--seconds") {
            seconds = std::atoi(argv[i + 1]);
        } else if (key == "--log-queries") {
            g_queryLog = std::fopen(argv[i + 1], "wb");
        } else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
            return 2;
        }
    }
    if (g_target.empty()) {
        std::fprintf(stderr,
                     "usage: %s --to SOCKET|HOST:PORT --delay-ms N [--port P] [--seconds S] "
                     "[--log-queries FILE]\n",
                     argv[0]);
        return 2;
    }
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGTERM, OnSignal);
    ::signal(SIGINT, OnSignal);

    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t size = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 64) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        std::perror("listen");
        return 1;
    }
    std::printf("port %d\n", ntohs(address.sin_port));
    std::fflush(stdout);

    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (!g_stop && Clock::now() < end) {
        pollfd wait{listener, POLLIN, 0};
        if (::poll(&wait, 1, 100) <= 0) continue;
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::thread(Serve, client).detach();
    }
    // The links still open end with the process.
    if (g_queryLog) std::fclose(g_queryLog);
    std::_Exit(0);
}
