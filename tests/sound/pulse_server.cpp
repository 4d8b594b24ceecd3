// The private audio servers and the monitor recorder of the sound tests.
#include "pulse_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace sound_test {

namespace {

// Starts a program with its standard output on a pipe (when out is given), else to the file
// `log` (when named), and its standard error to that file too (else discarded); `env` adds to
// or replaces this process's environment for it ("NAME=value"; "NAME" alone removes NAME).
// Everything the child needs is made before the fork: between fork and exec a child of a
// threaded process may only make async-signal-safe calls.
pid_t spawn(const std::vector<std::string>& argv, int* out, const std::string& log = {},
            const std::vector<std::string>& env = {}) {
    // The argv and envp arrays point into strings that outlive the fork, so the child can hand
    // them to execvpe without allocating anything.
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    std::vector<std::string> environment;
    // An inherited entry is dropped when any item of `env` has the same name, e.g. env
    // {"PULSE_SINK"} drops "PULSE_SINK=x". Only items that contain '=' are added back afterwards,
    // which is how a bare name removes a variable.
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const auto replaced = std::find_if(env.begin(), env.end(), [&](const std::string& n) {
            const auto name = n.substr(0, n.find('='));
            return entry.substr(0, entry.find('=')) == name;
        });
        if (replaced == env.end()) {
            environment.emplace_back(entry);
        }
    }
    for (const auto& e : env) {
        if (e.find('=') != std::string::npos) {
            environment.push_back(e);
        }
    }
    std::vector<char*> envp;
    for (auto& e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    int fds[2] = {-1, -1};
    // On pipe failure nothing is forked, and the -1 return reads as a failed start to every
    // caller.
    if (out && pipe(fds) != 0) {
        return -1;
    }
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    const int logFd =
        log.empty() ? -1 : open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // Standard error goes to the log when it opened, else to /dev/null; standard output goes there
    // as well when no pipe is wanted.
    const int errFd = logFd >= 0 ? logFd : null;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The helper dies with the test, even when the test is killed (by a timeout, say).
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the test died before prctl took effect, the child now has another parent and no death
        // signal would ever reach it, so it quits at once.
        if (getppid() != parent) {
            _exit(127);
        }
        dup2(null, STDIN_FILENO);
        dup2(out ? fds[1] : errFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        // Its own process group keeps signals sent to the test's group, such as a terminal's
        // Ctrl-C, from reaching the helper directly.
        setpgid(0, 0);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    // The parent keeps only the pipe's read end; closing the write end here lets the reader see
    // end-of-file once the child exits.
    close(null);
    if (logFd >= 0) {
        close(logFd);
    }
    if (out) {
        close(fds[1]);
        *out = pid > 0 ? fds[0] : -1;
        if (pid <= 0) {
            close(fds[0]);
        }
    }
    return pid;
}

// Both output streams go to /dev/null. It returns the exit status, or -1 when the program could
// not start or was ended by a signal.
int runQuietly(const std::vector<std::string>& argv) {
    const pid_t pid = spawn(argv, nullptr);
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// Collects the child's whole standard output until end-of-file and then reaps it. An empty string
// means either a failed start or a program that printed nothing.
std::string commandOutput(const std::vector<std::string>& argv) {
    int fd = -1;
    const pid_t pid = spawn(argv, &fd);
    if (pid <= 0) {
        return {};
    }
    std::string text;
    char buffer[1024];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
        // Interrupted reads are retried. Any other error ends the loop with the text gathered so
        // far.
        if (n < 0 && errno != EINTR) {
            break;
        }
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    waitpid(pid, nullptr, 0);
    return text;
}

namespace {

// Asks politely first and allows up to 300 polls of 10 ms, about 3 s, before SIGKILL. Either way
// the child is reaped. Non-positive pids, such as failed or already reaped ones, are ignored.
void stopProcess(pid_t pid) {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

// ------------------------------------------------------------------------------------------

const char* serverName(ServerKind kind) {
    return kind == ServerKind::PipeWire ? "PipeWire" : "PulseAudio";
}

// The comparison is case-insensitive and needs equal lengths, so "pipewire" matches PipeWire but
// "pipe" matches nothing.
std::optional<ServerKind> serverKindNamed(std::string_view name) {
    for (ServerKind kind : kServerKinds) {
        const std::string_view known = serverName(kind);
        if (std::equal(name.begin(), name.end(), known.begin(), known.end(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
            return kind;
        }
    }
    return std::nullopt;
}

namespace {

void writeFile(const std::filesystem::path& path, std::string_view text) {
    // Missing parent folders are created, and an existing file is overwritten.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// PipeWire's PulseAudio service: parec's stream latency is never below the graph's default
// quantum, so the recorder leaves the graph's size to the program under test. Matched by the
// client's name: parec is a link to pacat, whose binary name the client reports.
constexpr std::string_view kPulseRules = R"(pulse.rules = [
    {
        matches = [ { application.name = "parec" } ]
        actions = { update-props = { pulse.min.quantum = 1024/48000 } }
    }
]
)";
// WirePlumber without device monitors: nothing of the machine's own sound cards, cameras or
// Bluetooth is opened. 0.4 reads Lua, 0.5 SPA-JSON; each ignores the other's file.
constexpr std::string_view kWirePlumber04Main = R"(alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
)";
constexpr std::string_view kWirePlumber04Bluetooth = "bluez_monitor.enabled = false\n";
constexpr std::string_view kWirePlumber05 = R"(wireplumber.profiles = {
    main = {
        monitor.alsa = disabled
        monitor.alsa-midi = disabled
        monitor.bluez = disabled
        monitor.bluez-midi = disabled
        monitor.v4l2 = disabled
        monitor.libcamera = disabled
    }
}
)";

} // namespace

// These variables are set in the test process itself. Every later spawn copies environ, so each
// client (pactl, parec, pacat) talks to the private socket and not to the machine's own server.
// The server must therefore be built before any client runs.
PulseServer::PulseServer(ServerKind kind) : kind_(kind) {
    std::string templ = (std::filesystem::temp_directory_path() / "quorvane-pulse-XXXXXX").string();
    if (!mkdtemp(templ.data())) {
        // running_ stays unset here, and error_ tells the test why.
        error_ = "no temporary folder";
        return;
    }
    dir_ = templ;
    const std::string runtime = dir_ + "/pulse";
    std::filesystem::create_directories(runtime);
    const std::string socket = runtime + "/native";
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", runtime.c_str(), 1);
    setenv("PULSE_STATE_PATH", (dir_ + "/state").c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    setenv("PULSE_COOKIE", (dir_ + "/cookie").c_str(), 1);
    // Inherited sink or PipeWire settings could steer clients away from the private server, so
    // they are removed.
    unsetenv("PULSE_SINK");
    unsetenv("PIPEWIRE_REMOTE");
    unsetenv("PIPEWIRE_RUNTIME_DIR");

    if (kind_ == ServerKind::PulseAudio) {
        startPulseAudio(socket);
    } else {
        startPipeWire(socket);
    }
}

bool PulseServer::start(const std::vector<std::string>& argv, const std::string& log) {
    // These variables reach only the servers, not the clients. They keep their configuration,
    // state and session bus inside dir_.
    const std::vector<std::string> env = {
        "XDG_CONFIG_HOME=" + dir_ + "/config", "XDG_STATE_HOME=" + dir_ + "/state",
        "XDG_DATA_HOME=" + dir_ + "/data", "DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir_ + "/bus"};
    // The log name is relative to dir_, so logs vanish with the folder. The pid list keeps start
    // order, and the destructor reverses that order.
    const pid_t pid = spawn(argv, nullptr, dir_ + "/" + log, env);
    if (pid <= 0) {
        error_ = argv[0] + " could not be started";
        return false;
    }
    pids_.push_back(pid);
    return true;
}

// Waits up to 10 s for `ready`; fails at once when a process started here has ended.
bool PulseServer::waitUntil(const std::function<bool()>& ready, const std::string& what) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        for (pid_t& pid : pids_) {
            // The process was reaped here, so its pid is set to -1 and stopProcess later skips it
            // instead of signalling a pid that may have been reused.
            if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                error_ = "a server process exited at start-up, waiting for " + what;
                return false;
            }
        }
        // Exits are checked before readiness, so a server that died is reported even if some
        // leftover state would satisfy `ready`.
        if (ready()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error_ = what + " did not come within 10 s";
    return false;
}

// Ready means the socket file exists and `pactl info`, routed through PULSE_SERVER, exits with 0.
void PulseServer::startPulseAudio(const std::string& socket) {
    // -n: no default configuration; just a null sink and the local socket, no idle exit.
    if (!start({"pulseaudio", "-n", "--daemonize=no", "--system=false", "--exit-idle-time=-1",
                "--disallow-exit", "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr",
                "-Lmodule-null-sink sink_name=quorvane_test rate=44100 channels=2 norewinds=1",
                "-Lmodule-native-protocol-unix auth-anonymous=1 socket=" + socket},
               "pulseaudio.log")) {
        return;
    }
    running_ = waitUntil(
        [&] {
            return std::filesystem::exists(socket) && runQuietly({"pactl", "info"}) == 0;
        },
        "pulseaudio's answer");
}

void PulseServer::startPipeWire(const std::string& socket) {
    const std::string config = dir_ + "/config";
    // All configuration is written before any process starts, because the daemons read it only at
    // start-up from XDG_CONFIG_HOME.
    writeFile(config + "/pipewire/pipewire-pulse.conf.d/50-quorvane-test.conf", kPulseRules);
    writeFile(config + "/wireplumber/main.lua.d/51-quorvane-test.lua", kWirePlumber04Main);
    writeFile(config + "/wireplumber/bluetooth.lua.d/51-quorvane-test.lua",
              kWirePlumber04Bluetooth);
    writeFile(config + "/wireplumber/wireplumber.conf.d/51-quorvane-test.conf", kWirePlumber05);
    const std::string bus = dir_ + "/bus";
    // The order matters: the session bus must exist before PipeWire, and PipeWire's socket
    // (pipewire-0 in XDG_RUNTIME_DIR, which is dir_) must exist before the session manager and the
    // Pulse service connect.
    if (!start(
            {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + bus},
            "dbus.log") ||
        !waitUntil([&] { return std::filesystem::exists(bus); }, "the session bus")) {
        return;
    }
    if (!start({"pipewire"}, "pipewire.log") ||
        !waitUntil([&] { return std::filesystem::exists(dir_ + "/pipewire-0"); }, "pipewire")) {
        return;
    }
    if (!start({"wireplumber"}, "wireplumber.log") ||
        !start({"pipewire-pulse"}, "pipewire-pulse.log") ||
        !waitUntil(
            [&] {
                return std::filesystem::exists(socket) && runQuietly({"pactl", "info"}) == 0;
            },
            "pipewire-pulse's answer")) {
        return;
    }
    // PipeWire's null sink is loaded through the Pulse protocol after the service answers, because
    // no earlier step makes one.
    if (runQuietly({"pactl", "load-module", "module-null-sink", "sink_name=quorvane_test",
                    "channels=2"}) != 0) {
        error_ = "pipewire-pulse made no null sink";
        return;
    }
    // WirePlumber makes the one sink the default; streams then go there.
    running_ = waitUntil(
        [] {
            return commandOutput({"pactl", "get-default-sink"}).starts_with("quorvane_test");
        },
        "the null sink as WirePlumber's default");
}

PulseServer::~PulseServer() {
    // Stopping runs in reverse start order, so clients such as pipewire-pulse go before pipewire,
    // and the bus goes last.
    for (auto pid = pids_.rbegin(); pid != pids_.rend(); ++pid) {
        stopProcess(*pid);
    }
    if (!dir_.empty()) {
        std::error_code ignored;
        // Removal errors are ignored, so a destructor never throws.
        std::filesystem::remove_all(dir_, ignored);
    }
}

// ------------------------------------------------------------------------------------------

PilotTone::PilotTone(std::chrono::seconds length) {
    file_ = (std::filesystem::temp_directory_path() /
             ("quorvane-pilot-" + std::to_string(getpid()) + ".raw"))
                .string();
    // The tone holds length × kRecordRate mono samples of a 1000 Hz sine with peak kLevel × 32767.
    // For example, at a rate of 48000, sample 12 lies at phase 2π·1000·12/48000 = π/2, the peak.
    std::vector<std::int16_t> tone(static_cast<std::size_t>(length.count()) * kRecordRate);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<std::int16_t>(
            std::lround(kLevel * 32767.0 *
                        std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / kRecordRate)));
    }
    std::ofstream(file_, std::ios::binary)
        .write(reinterpret_cast<const char*>(tone.data()),
               static_cast<std::streamsize>(tone.size() * sizeof tone[0]));
    // The tone is played once, only on the right channel, at the recorder's rate. The recorder
    // keeps that channel apart in right_. A failed start leaves pid_ at -1, which the destructor's
    // stopProcess ignores.
    pid_ = spawn({"pacat", "--playback", "--raw", "--format=s16le", "--channels=1",
                  "--channel-map=front-right", "--rate=" + std::to_string(kRecordRate),
                  "--latency-msec=200", file_},
                 nullptr);
}

PilotTone::~PilotTone() {
    stopProcess(pid_);
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
}

// ------------------------------------------------------------------------------------------

bool MonitorRecorder::start(int latencyMs) {
    // The device is the monitor of the test's null sink, so parec records whatever the sink plays,
    // as interleaved left/right 16-bit frames on the pipe.
    pid_ = spawn({"parec", "--device=quorvane_test.monitor", "--format=s16le", "--channels=2",
                  "--channel-map=front-left,front-right", "--rate=" + std::to_string(kRecordRate),
                  "--raw", "--latency-msec=" + std::to_string(latencyMs)},
                 &fd_);
    if (pid_ <= 0) {
        return false;
    }
    reader_ = std::thread([this] { readLoop(); });
    // samples_ gets one entry per frame, so this waits for more than a twentieth of a second of
    // audio. On timeout it returns false, but parec and the reader keep running until stop().
    return waitFor([](const auto& s) { return s.size() > kRecordRate / 20; },
                   std::chrono::seconds(5));
}

MonitorRecorder::~MonitorRecorder() {
    stop();
}

void MonitorRecorder::stop() {
    // parec must die before the join: its exit closes the pipe, read returns 0 and the loop ends.
    // Joining first would block forever. The descriptor is closed only after the join so the
    // thread never reads a closed fd. Repeated calls do nothing.
    stopProcess(pid_);
    pid_ = -1;
    if (reader_.joinable()) {
        reader_.join(); // the pipe closes with parec, so the read loop ends
    }
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

void MonitorRecorder::readLoop() {
    constexpr std::size_t kFrame = 4; // left and right, 16 bits each
    // The extra frame of room holds leftover bytes, so each read can still ask for a full 4096.
    char buffer[4096 + kFrame];
    std::size_t carry = 0; // bytes of a frame left over from the previous read
    for (;;) {
        const ssize_t n = read(fd_, buffer + carry, sizeof buffer - carry);
        // Interrupted reads are retried. End-of-file or an error ends the thread.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        const auto now = Clock::now();
        const std::size_t have = carry + static_cast<std::size_t>(n);
        const auto sample = [&](std::size_t at) {
            // The samples are little-endian (s16le): the low byte comes first.
            return static_cast<std::int16_t>(static_cast<unsigned char>(buffer[at]) |
                                             static_cast<unsigned char>(buffer[at + 1]) << 8);
        };
        std::lock_guard lock(mutex_);
        std::size_t at = 0;
        // Only whole frames are taken: left goes to samples_, right goes to right_. Example: carry
        // 0 and n = 4097 give have = 4097, so 1024 frames are taken, at = 4096, and carry = 1.
        // That last byte is moved to the buffer's front to start the next frame.
        for (; at + kFrame <= have; at += kFrame) {
            samples_.push_back(sample(at));
            right_.push_back(sample(at + 2));
        }
        carry = have - at;
        std::copy(buffer + at, buffer + have, buffer);
        // Each read records the total frame count so far and the time it arrived. firstLoudArrival
        // uses this to map a sample index back to a read.
        blocks_.push_back({samples_.size(), now});
    }
}

// Returns a copy made under the lock, so callers can use it while the reader keeps appending.
std::vector<std::int16_t> MonitorRecorder::right() const {
    std::lock_guard lock(mutex_);
    return right_;
}

std::vector<std::int16_t> MonitorRecorder::samples() const {
    std::lock_guard lock(mutex_);
    return samples_;
}

std::size_t MonitorRecorder::size() const {
    std::lock_guard lock(mutex_);
    return samples_.size();
}

bool MonitorRecorder::waitFor(
    const std::function<bool(const std::vector<std::int16_t>&)>& condition,
    std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // samples() copies the whole recording on each 5 ms poll. The condition is checked once
        // more after the deadline, so a last-moment arrival still counts.
        const bool met = condition(samples());
        if (met || Clock::now() >= deadline) {
            return met;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::optional<MonitorRecorder::Clock::time_point>
MonitorRecorder::firstLoudArrival(std::size_t from, int threshold) const {
    std::lock_guard lock(mutex_);
    // The first sample at or after `from` whose magnitude reaches the threshold picks the first
    // block whose end lies past it. Example: block ends 1024 and 2048 with a loud sample at 1500
    // give the second block's arrival time. With no loud sample the result is empty.
    for (std::size_t i = from; i < samples_.size(); ++i) {
        if (std::abs(int{samples_[i]}) >= threshold) {
            for (const Block& b : blocks_) {
                if (b.end > i) {
                    return b.arrival;
                }
            }
        }
    }
    return std::nullopt;
}

// ------------------------------------------------------------------------------------------

Span loudSpan(const std::vector<std::int16_t>& s, int threshold, std::size_t from) {
    // Returns the first loud index and one past the last loud index from `from` on. Quiet samples
    // between them are included. With no loud sample, span stays as Span default-constructs it.
    Span span;
    bool found = false;
    for (std::size_t i = from; i < s.size(); ++i) {
        if (std::abs(int{s[i]}) >= threshold) {
            if (!found) {
                span.first = i;
                found = true;
            }
            span.last = i + 1;
        }
    }
    return span;
}

double energy(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double sum = 0.0;
    // Squares are summed in double. `to` is clamped to the size, and an empty range gives 0.
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) {
        sum += double{s[i]} * s[i];
    }
    return sum;
}

std::vector<float> toFloat(const std::vector<std::int16_t>& s, std::size_t from) {
    std::vector<float> out;
    for (std::size_t i = from; i < s.size(); ++i) {
        // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0. A `from` past
        // the end gives an empty vector.
        out.push_back(static_cast<float>(s[i]) / 32768.0f);
    }
    return out;
}

} // namespace sound_test
