/*
 * Runs each piece of work on a thread with its own slot, whose mutex and signal carry the work in
 * and the news of its return out. Run takes a waiting slot or starts a new one, Loop executes what
 * the slot holds, and Wait or Leave settles who joins the thread. While keepers_ is above zero,
 * slots started by Run are also listed in all_, and go to idle_ between pieces. Loop takes the
 * pool's mutex while holding a slot's, so the other methods release one before locking the other.
 */
#include "platform/worker_threads.h"

#include <algorithm>

namespace platform {

CWorkerThreads::~CWorkerThreads() { EndKept(); }

CWorkerThreads& CWorkerThreads::OfProgram() {
    static CWorkerThreads threads;
    return threads;
}

CWorkerThreads::KeepScope::KeepScope(CWorkerThreads& threads) : threads_(threads) {
    std::lock_guard<std::mutex> lock(threads_.mutex_);
    ++threads_.keepers_;
}

CWorkerThreads::KeepScope::~KeepScope() {
    bool last;
    {
        std::lock_guard<std::mutex> lock(threads_.mutex_);
        last = --threads_.keepers_ == 0;
    }
    // EndKept locks the same non-recursive mutex, so it runs after the block above has released
    // it.
    if (last) threads_.EndKept();
}

void CWorkerThreads::EndKept() {
    std::vector<std::shared_ptr<Slot>> all;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        all.swap(all_);
        idle_.clear();
    }
    for (const auto& slot : all) {
        bool join;
        {
            std::lock_guard<std::mutex> lock(slot->mutex);
            join = !slot->running;
            // One at work ends after it, and the Wait for that work joins it.
            (join ? slot->quit : slot->once) = true;
        }
        slot->signal.notify_all();
        // Joined with the slot's mutex released, as the thread must take it again to wake from its
        // wait.
        if (join) slot->thread.join();
    }
}

std::size_t CWorkerThreads::Kept() {
    std::lock_guard<std::mutex> lock(mutex_);
    return all_.size();
}

CWorkerThreads::Job CWorkerThreads::Run(std::function<void()> work) {
    std::shared_ptr<Slot> slot;
    bool keep;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        keep = keepers_ > 0;
        if (keep && !idle_.empty()) {
            slot = std::move(idle_.back());
            idle_.pop_back();
        }
    }
    std::uint64_t number;
    if (slot) {
        {
            std::lock_guard<std::mutex> lock(slot->mutex);
            slot->work = std::move(work);
            slot->running = true;
            // The number tells pieces on one slot apart: if piece 1 has returned and the slot now
            // runs piece 2, Wait on job 1 sees 2 != 1 and returns at once.
            number = ++slot->number;
        }
        slot->signal.notify_all();
        return Job(this, std::move(slot), number);
    }
    slot = std::make_shared<Slot>();
    slot->work = std::move(work);
    slot->running = true;
    slot->once = !keep;
    number = slot->number = 1;
    if (keep) {
        std::lock_guard<std::mutex> lock(mutex_);
        all_.push_back(slot);
    }
    // The lambda's copy of the pointer keeps the slot alive until the thread has left Loop.
    slot->thread = std::thread([this, slot] { Loop(slot); });
    return Job(this, std::move(slot), number);
}

void CWorkerThreads::Loop(const std::shared_ptr<Slot>& slot) {
    std::unique_lock<std::mutex> lock(slot->mutex);
    while (true) {
        slot->signal.wait(lock, [&] { return slot->running || slot->quit; });
        if (!slot->running) return;
        std::function<void()> work = std::move(slot->work);
        slot->work = nullptr;
        // Unlocked during the work, so that Leave and EndKept can still set the flags read after
        // it.
        lock.unlock();
        work();
        // What the work holds goes here, on its thread, before anyone is told it returned.
        work = nullptr;
        lock.lock();
        slot->running = false;
        if (slot->leave || slot->once || slot->quit) {
            slot->signal.notify_all();
            return;
        }
        {
            // Waiting again before anyone is told that the work returned, so that the next
            // piece finds this thread rather than starting one.
            std::lock_guard<std::mutex> poolLock(mutex_);
            idle_.push_back(slot);
        }
        slot->signal.notify_all();
    }
}

void CWorkerThreads::Job::Wait() {
    if (!slot_) return;
    bool join;
    {
        std::unique_lock<std::mutex> lock(slot_->mutex);
        slot_->signal.wait(lock, [&] { return !slot_->running || slot_->number != number_; });
        join = slot_->once && slot_->number == number_;
    }
    if (join) slot_->thread.join();
    slot_.reset();
}

std::thread CWorkerThreads::Job::Leave() {
    std::thread thread;
    if (!slot_) return thread;
    std::shared_ptr<Slot> slot = std::move(slot_);
    bool kept;
    {
        std::lock_guard<std::mutex> lock(slot->mutex);
        // For a kept thread that has finished this piece, the result stays empty, since the pool
        // still owns the thread.
        if (!slot->running || slot->number != number_) {
            // Returned already: a thread that ends with its work is joined here.
            if (slot->once && slot->thread.joinable()) thread = std::move(slot->thread);
            return thread;
        }
        kept = !slot->once;
        slot->leave = true;
        thread = std::move(slot->thread);
    }
    if (kept) {
        // Taken out of all_, because EndKept must not handle a slot whose thread now belongs to
        // the caller.
        std::lock_guard<std::mutex> lock(threads_->mutex_);
        threads_->all_.erase(std::remove(threads_->all_.begin(), threads_->all_.end(), slot),
                             threads_->all_.end());
    }
    return thread;
}

}  // namespace platform
