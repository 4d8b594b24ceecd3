// A worker thread that writes the kept files, so that a move never waits for the disk.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace keep {

// Writes (atomically) or removes files on a thread of its own. Only the latest request for a
// path counts: a write that has not started yet is replaced by a later one. Failures are
// dropped; the next request for the path tries again.
class FileWriter {
public:
    FileWriter();
    // Finishes the requests made so far, then stops.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    void write(const std::string& path, std::string text);
    void remove(const std::string& path);
    // Returns once every request made so far is done.
    void flush();
    // The outcome of the last request done for the path: true when it reached the disk.
    bool lastSucceeded(const std::string& path);

private:
    void run();
    void submit(const std::string& path, std::optional<std::string> text);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::map<std::string, std::optional<std::string>> pending_; // nullopt: remove the file
    std::map<std::string, bool> outcomes_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace keep
