// A server on a port of 127.0.0.1 that takes connections and never says a word, until told to
// hang up; and how many threads the test process runs. The server runs no thread of its own:
// the system completes the connection, and Accepted() takes it.
#pragma once

#include <set>

namespace test_support {

class SilentServer {
  public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int Port() const { return port_; }
    // True once a client has connected (its connection is taken here).
    bool Accepted();
    // Closes the connection taken: the client's wait ends.
    void HangUp();

  private:
    int fd_ = -1;
    int port_ = 0;
    int client_ = -1;
};

// The threads of this process now (its tasks in /proc), beside the workers that the program
// keeps for its next pieces of work.
int ThreadCount();
// Waits until at most `count` threads are listed: a thread that was joined may still be listed
// for a moment while the system reaps it. False at a bound that only a thread that never ends
// reaches.
bool ThreadCountFallsTo(int count);
// The ids of this process's threads now.
std::set<int> ThreadIds();
// How many of the threads now listed were not among `before`: those started since and still
// there. Unlike a difference of counts, a thread of an earlier case that ends meanwhile (a
// detached worker, or a joined one the system has not yet reaped) does not hide one of them.
int ThreadsStartedSince(const std::set<int>& before);

}  // namespace test_support
