// The kept files on POSIX: reads that trust nothing, atomic writes, and the instance lock.
#include "state_files.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace keep {

namespace {

constexpr mode_t kFolderMode = 0700;
// Temporary files of a write get this mode through fchmod, which the umask does not narrow; the
// lock file gets it through open, where the umask still applies.
constexpr mode_t kFileMode = 0600;

// Takes the variable only when its value starts with '/', so unset, empty and relative values fall
// back to HOME plus the fallback: with XDG_STATE_HOME unset and HOME=/home/u, stateFolder gives
// /home/u/.local/state/Talbrisk; with HOME unset too, /.local/state/Talbrisk.
std::string folderUnder(const std::function<const char*(const char*)>& getenv, const char* variable,
                        const char* fallback) {
    const char* value = getenv(variable);
    std::string base;
    if (value != nullptr && value[0] == '/') {
        base = value;
    } else {
        const char* home = getenv("HOME");
        base = std::string(home != nullptr ? home : "") + fallback;
    }
    return base + "/" + kFolderName;
}

// Everything before the last slash: "/a/b" gives "/a", "/a" gives the empty string, and a name
// without any slash gives ".".
std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Closes the descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Calls write until every byte is out, since one call may write fewer; an interrupted call is
// retried, and a zero count fails so the loop cannot spin.
bool writeAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string stateFolder(const std::function<const char*(const char*)>& getenv) {
    return folderUnder(getenv, "XDG_STATE_HOME", "/.local/state");
}

std::string dataFolder(const std::function<const char*(const char*)>& getenv) {
    return folderUnder(getenv, "XDG_DATA_HOME", "/.local/share");
}

// An existing path counts only as a directory, and stat follows links, so a link to a directory
// counts too. Missing parents are made first by recursion, which stops at "/" or an empty parent;
// an EEXIST from mkdir counts as success.
bool makeFolder(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    const std::string parent = parentOf(folder);
    if (parent != folder && !parent.empty() && parent != "/" && !makeFolder(parent)) {
        return false;
    }
    return ::mkdir(folder.c_str(), kFolderMode) == 0 || errno == EEXIST;
}

// lstat refuses links and non-regular files before anything opens. O_NOFOLLOW and O_NONBLOCK keep
// a link or FIFO put there afterwards from being followed or waited on, and fstat checks the
// opened file again. Only ENOENT from lstat is Missing.
ReadResult readFile(const std::string& path, std::size_t maxBytes) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return {errno == ENOENT ? ReadStatus::Missing : ReadStatus::Bad, {}};
    }
    if (!S_ISREG(st.st_mode)) {
        return {ReadStatus::Bad, {}};
    }
    Fd file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::size_t>(st.st_size) > maxBytes) {
        return {ReadStatus::Bad, {}};
    }
    ReadResult result{ReadStatus::Read, {}};
    result.text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    // One byte more than the size shows a file that grew beyond the limit meanwhile.
    char probe = 0;
    while (true) {
        // Once the buffer is full, reads go into probe: with a size of 10 at fstat and an eleventh
        // byte appended since, that byte lands in probe and the result is Bad, whatever maxBytes
        // is.
        char* into = got < result.text.size() ? result.text.data() + got : &probe;
        const std::size_t room = got < result.text.size() ? result.text.size() - got : 1;
        const ssize_t n = ::read(file.fd, into, room);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return {ReadStatus::Bad, {}};
        }
        if (n == 0) {
            break;
        }
        if (into == &probe) {
            return {ReadStatus::Bad, {}};
        }
        got += static_cast<std::size_t>(n);
    }
    result.text.resize(got);
    return result;
}

bool writeAtomically(const std::string& path, const std::string& text) {
    const std::string folder = parentOf(path);
    if (!makeFolder(folder)) {
        return false;
    }
    // mkostemp replaces the six X's. The temporary sits beside path, so the rename stays within
    // one file system.
    std::string temporary = path + ".XXXXXX";
    Fd file{::mkostemp(temporary.data(), O_CLOEXEC)};
    if (file.fd < 0) {
        return false;
    }
    // Each step runs only when the one before succeeded. close is called and checked here, and
    // std::exchange keeps Fd from closing the descriptor a second time.
    const bool written = ::fchmod(file.fd, kFileMode) == 0 && writeAll(file.fd, text) &&
                         ::fsync(file.fd) == 0 && ::close(std::exchange(file.fd, -1)) == 0;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder's sync.
    Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) {
        ::fsync(dir.fd);
    }
    return true;
}

bool removeKept(const std::string& path) {
    struct stat st {};
    // Nothing there counts as removed. So does an ENOENT from unlink, when the file vanished after
    // the lstat.
    if (::lstat(path.c_str(), &st) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISREG(st.st_mode)) {
        return false; // not this program's file: left for the next start to move aside
    }
    if (::unlink(path.c_str()) != 0) {
        return errno == ENOENT;
    }
    Fd dir{::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) {
        ::fsync(dir.fd);
    }
    return true;
}

// Tries <path>.bad-T, then <path>.bad-T-1 up to -999, with T the current time in seconds. A name
// that lstat finds taken is skipped, but the first failing rename ends the search with none.
std::optional<std::string> moveAside(const std::string& path) {
    const std::string stem =
        path + ".bad-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    constexpr int kMaxTries = 1000;
    for (int n = 0; n < kMaxTries; ++n) {
        const std::string target = n == 0 ? stem : stem + "-" + std::to_string(n);
        struct stat st {};
        if (::lstat(target.c_str(), &st) == 0) {
            continue;
        }
        // renameat2's RENAME_NOREPLACE would close the gap between the check and the rename,
        // but only one running copy (the lock's holder) ever moves a file aside.
        if (::rename(path.c_str(), target.c_str()) == 0) {
            return target;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// A second call while the lock is held returns Held without opening anything. O_NOFOLLOW refuses a
// link at the lock's path, and Fd closes the file on every failure. Only a lock won by flock moves
// into fd_, which keeps it until the destructor closes it.
InstanceLock::Outcome InstanceLock::acquire(const std::string& folder) {
    if (fd_ >= 0) {
        return Outcome::Held;
    }
    if (!makeFolder(folder)) {
        return Outcome::Unavailable;
    }
    const std::string path = folder + "/" + kLockFile;
    // Opened for reading only: flock needs no more, and a descriptor open for writing would keep
    // the file system from being made read-only while the program runs.
    Fd file{::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kFileMode)};
    if (file.fd < 0) {
        return Outcome::Unavailable;
    }
    if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK ? Outcome::Busy : Outcome::Unavailable;
    }
    fd_ = std::exchange(file.fd, -1);
    return Outcome::Held;
}

} // namespace keep
