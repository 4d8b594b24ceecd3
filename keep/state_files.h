// The files of the kept game and the records: where they live, a careful read, an atomic
// write, moving a bad file aside, and the lock that lets one running copy keep the game.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace keep {

// The folder named as the settings' folder is, under the user's state or data folder.
inline constexpr const char* kFolderName = "Talbrisk";
inline constexpr const char* kKeptGameFile = "quorvane-game.txt";
inline constexpr const char* kRecordsFile = "quorvane-records.txt";
inline constexpr const char* kLockFile = "quorvane.lock";

// $XDG_STATE_HOME/Talbrisk (by default ~/.local/state/Talbrisk) and $XDG_DATA_HOME/Talbrisk
// (~/.local/share/Talbrisk). A variable that is empty or not an absolute path is ignored, as the
// XDG base directory rules have it. `getenv` is the environment's reader.
std::string stateFolder(const std::function<const char*(const char*)>& getenv);
std::string dataFolder(const std::function<const char*(const char*)>& getenv);

// What a read found.
enum class ReadStatus {
    Missing, // nothing there: no error
    Read,
    Bad, // something is there that is not a readable regular file of a sane size
};
struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::string text;
};
// Reads a regular file of at most `maxBytes`, without following a symbolic link and without
// waiting on a pipe; anything else there is Bad.
ReadResult readFile(const std::string& path, std::size_t maxBytes);

// Writes the text to a temporary file in the same folder (made if missing), flushes and syncs
// it, renames it over `path` and syncs the folder, so `path` always holds a whole earlier or
// whole later text. False on any failure, which leaves `path` as it was.
bool writeAtomically(const std::string& path, const std::string& text);
// Removes `path` when it is a file this program wrote (a regular file); true when nothing is
// left there.
bool removeKept(const std::string& path);
// Renames whatever is at `path` (file, folder, link) to a free name beside it,
// "<name>.bad-<seconds since 1970>[-n]"; the new path, or none when it could not be moved.
std::optional<std::string> moveAside(const std::string& path);

// The lock of the state folder, held while the program runs (an advisory flock on a file of its
// own, released by the system when the process ends, however it ends).
class InstanceLock {
public:
    enum class Outcome {
        Held,       // this copy keeps the game
        Busy,       // another running copy holds it
        Unavailable // the folder cannot hold the lock now (missing and not makeable, read-only)
    };
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Outcome acquire(const std::string& folder);
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Makes the folder and its parents (mode 0700 for new ones); true when it exists afterwards.
bool makeFolder(const std::string& folder);

} // namespace keep
