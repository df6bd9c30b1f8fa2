#include "platform/worker_threads.h"

#include <algorithm>

namespace platform {

CWorkerThreads::~CWorkerThreads() {
    std::vector<std::shared_ptr<Slot>> all;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        all.swap(all_);
        idle_.clear();
    }
    for (const auto& slot : all) {
        {
            std::lock_guard<std::mutex> lock(slot->mutex);
            slot->quit = true;
        }
        slot->signal.notify_all();
        slot->thread.join();
    }
}

CWorkerThreads& CWorkerThreads::OfProgram() {
    // Made on first use, so it ends before anything made earlier that its work may touch.
    static CWorkerThreads threads;
    return threads;
}

std::size_t CWorkerThreads::Kept() {
    std::lock_guard<std::mutex> lock(mutex_);
    return all_.size();
}

CWorkerThreads::Job CWorkerThreads::Run(std::function<void()> work) {
    std::shared_ptr<Slot> slot;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!idle_.empty()) {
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
            number = ++slot->number;
        }
        slot->signal.notify_all();
        return Job(this, std::move(slot), number);
    }
    slot = std::make_shared<Slot>();
    slot->work = std::move(work);
    slot->running = true;
    number = slot->number = 1;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        all_.push_back(slot);
    }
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
        lock.unlock();
        work();
        // What the work holds goes here, on its thread, before anyone is told it returned.
        work = nullptr;
        lock.lock();
        slot->running = false;
        // A thread that left is owned by whoever joins it, not by these.
        if (slot->leave || slot->quit) {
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
    {
        std::unique_lock<std::mutex> lock(slot_->mutex);
        slot_->signal.wait(lock, [&] { return !slot_->running || slot_->number != number_; });
    }
    slot_.reset();
}

std::thread CWorkerThreads::Job::Leave() {
    std::thread thread;
    if (!slot_) return thread;
    std::shared_ptr<Slot> slot = std::move(slot_);
    {
        std::lock_guard<std::mutex> lock(slot->mutex);
        if (!slot->running || slot->number != number_) return thread;
        slot->leave = true;
        thread = std::move(slot->thread);
    }
    std::lock_guard<std::mutex> lock(threads_->mutex_);
    threads_->all_.erase(std::remove(threads_->all_.begin(), threads_->all_.end(), slot),
                         threads_->all_.end());
    return thread;
}

}  // namespace platform
