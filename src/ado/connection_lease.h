// A connection lent to one piece of work. The session holds its connection in a
// LendingConnectionPtr; work on the worker thread (a statement, a catalog read, an open) takes a
// ConnectionLease and is the only one that reaches the connection until the lease ends. While
// the lease is out the holder refuses every use of its own, so the window cannot touch the
// connection under a running statement: the types leave it no other way in.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "ado/ado.h"

namespace ado {

// What the holder answers while its connection is lent.
constexpr std::uint32_t kErrStillExecuting = 0x800A0E7F;
inline constexpr const char* kConnectionInUseText =
    "The connection is in use by a statement that is still running.";

// What another thread may do to a lent connection while the work runs: stop its statement.
// Both calls are safe from any thread.
class ConnectionStopper {
  public:
    ConnectionStopper() = default;
    ConnectionStopper(std::nullptr_t) {}
    explicit operator bool() const { return static_cast<bool>(connection_); }
    // Connection::Cancel: the running statement is asked to stop.
    void Cancel() const;
    // Connection::Abort: the link to the server is cut, so that work waiting for the server
    // fails at once; the connection is lost.
    void Abort() const;

  private:
    friend class ConnectionLease;
    explicit ConnectionStopper(ConnectionPtr connection) : connection_(std::move(connection)) {}
    ConnectionPtr connection_;
};

class ConnectionLease {
  public:
    ConnectionLease() = default;
    ConnectionLease(ConnectionLease&& other) noexcept = default;
    ConnectionLease& operator=(ConnectionLease&& other) noexcept;
    ConnectionLease(const ConnectionLease&) = delete;
    ConnectionLease& operator=(const ConnectionLease&) = delete;
    // Gives the connection back, on whatever thread the work ends.
    ~ConnectionLease() { Return(); }

    explicit operator bool() const { return static_cast<bool>(connection_); }
    // The invalid-pointer error when the lease holds nothing.
    Connection* operator->() const { return connection_.operator->(); }
    Connection& operator*() const { return *connection_; }
    ConnectionStopper Stopper() const { return ConnectionStopper(connection_); }
    void Return();

  private:
    friend class LendingConnectionPtr;
    ConnectionLease(ConnectionPtr connection, std::shared_ptr<std::atomic<bool>> out)
        : connection_(std::move(connection)), out_(std::move(out)) {}
    ConnectionPtr connection_;
    std::shared_ptr<std::atomic<bool>> out_;  // true while lent; shared with the holder
};

// The reference-counted pointer of the session's connection, as ConnectionPtr, that lends the
// connection one lease at a time. Every use through it is refused with kErrStillExecuting while
// a lease is out.
class LendingConnectionPtr {
  public:
    LendingConnectionPtr() = default;
    LendingConnectionPtr(const LendingConnectionPtr&) = delete;
    LendingConnectionPtr& operator=(const LendingConnectionPtr&) = delete;
    // Holds `connection` in place of the one held; refused while lent.
    LendingConnectionPtr& operator=(ConnectionPtr connection);

    explicit operator bool() const { return static_cast<bool>(connection_); }
    // Refused while lent; the invalid-pointer error when nothing is held.
    Connection* operator->() const;
    Connection& operator*() const { return *operator->(); }
    // Which object is held, to compare or to ask whether it is open; nothing can be run
    // through these.
    const Connection* get() const { return connection_.get(); }
    Ptr<const Connection> Observe() const { return Ptr<const Connection>(connection_); }
    // Lets go of the object; refused while lent.
    void Release();

    bool Lent() const { return out_ != nullptr && out_->load(std::memory_order_acquire); }
    // The connection for one piece of work, until the lease ends. Refused while lent; the
    // invalid-pointer error when nothing is held.
    ConnectionLease Lease();
    // Leaves the object to the work that holds its lease, which keeps it until it ends; the
    // pointer holds nothing afterwards.
    void Abandon();

  private:
    void RefuseWhileLent() const;
    ConnectionPtr connection_;
    std::shared_ptr<std::atomic<bool>> out_;
};

}  // namespace ado
