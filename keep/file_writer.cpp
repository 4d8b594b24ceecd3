// The kept files' writer thread.
#include "file_writer.h"

#include "state_files.h"

#include <utility>

namespace keep {

// thread_ is the last member, so the mutex, condition variables and maps are built before run()
// starts using them.
FileWriter::FileWriter() : thread_([this] { run(); }) {}

FileWriter::~FileWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // run() returns only when pending_ is empty, so joining waits for every queued request.
    thread_.join();
}

void FileWriter::write(const std::string& path, std::string text) {
    submit(path, std::move(text));
}

void FileWriter::remove(const std::string& path) {
    submit(path, std::nullopt);
}

void FileWriter::submit(const std::string& path, std::optional<std::string> text) {
    {
        const std::lock_guard lock(mutex_);
        // Overwrites a request for the path that run() has not taken yet; one already extracted
        // still goes ahead, and this one follows it.
        pending_[path] = std::move(text);
    }
    wake_.notify_one();
}

void FileWriter::flush() {
    std::unique_lock lock(mutex_);
    // busy_ covers the request already out of pending_ but still on disk.
    idle_.wait(lock, [this] { return pending_.empty() && !busy_; });
}

bool FileWriter::lastSucceeded(const std::string& path) {
    const std::lock_guard lock(mutex_);
    const auto it = outcomes_.find(path);
    return it != outcomes_.end() && it->second;
}

void FileWriter::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (pending_.empty()) {
            return; // stopping, with everything written
        }
        auto node = pending_.extract(pending_.begin());
        busy_ = true;
        // The disk work runs unlocked, so submit and lastSucceeded do not wait on it.
        lock.unlock();
        const bool ok =
            node.mapped() ? writeAtomically(node.key(), *node.mapped()) : removeKept(node.key());
        lock.lock();
        outcomes_[node.key()] = ok;
        busy_ = false;
        if (pending_.empty()) {
            idle_.notify_all();
        }
    }
}

} // namespace keep
