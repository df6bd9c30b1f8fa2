/*
 * Passes a connection between its holder and one lease at a time through a shared atomic flag:
 * Lease raises it, Return clears it, and the holder's guarded operations test it before they touch
 * the pointer.
 */
#include "ado/connection_lease.h"

namespace ado {

void ConnectionStopper::Cancel() const {
    if (connection_) connection_->Cancel();
}

void ConnectionStopper::Abort() const {
    if (connection_) connection_->Abort();
}

ConnectionLease& ConnectionLease::operator=(ConnectionLease&& other) noexcept {
    // Without this test, Return would empty the very lease being moved from.
    if (this != &other) {
        Return();
        connection_ = std::move(other.connection_);
        out_ = std::move(other.out_);
    }
    return *this;
}

void ConnectionLease::Return() {
    // Everything the work did to the connection is seen by the holder that finds it back.
    if (out_) out_->store(false, std::memory_order_release);
    out_.reset();
    connection_.Release();
}

void LendingConnectionPtr::RefuseWhileLent() const {
    if (Lent()) throw DataAccessError(kErrStillExecuting, kConnectionInUseText);
}

LendingConnectionPtr& LendingConnectionPtr::operator=(ConnectionPtr connection) {
    RefuseWhileLent();
    connection_ = std::move(connection);
    out_.reset();
    return *this;
}

Connection* LendingConnectionPtr::operator->() const {
    RefuseWhileLent();
    return connection_.operator->();
}

void LendingConnectionPtr::Release() {
    RefuseWhileLent();
    connection_.Release();
    out_.reset();
}

ConnectionLease LendingConnectionPtr::Lease() {
    RefuseWhileLent();
    if (!connection_) throw DataAccessError(kErrInvalidPointer, "");
    // Each lease gets a fresh flag, so a lease left behind by Abandon clears only its own when it
    // ends, not that of a later lease.
    out_ = std::make_shared<std::atomic<bool>>(true);
    return ConnectionLease(connection_, out_);
}

void LendingConnectionPtr::Abandon() {
    // No lent check here, unlike Release: the lease's own reference keeps the connection alive.
    connection_.Release();
    out_.reset();
}

}  // namespace ado
