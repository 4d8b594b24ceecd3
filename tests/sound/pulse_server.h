// A private audio server speaking the PulseAudio protocol (PulseAudio itself, or PipeWire with
// WirePlumber and its PulseAudio service) with one null sink, and a recorder of that sink's
// monitor, for tests and benchmarks that listen to what the program really plays.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sound_test {

inline constexpr int kRecordRate = 44100;

// The two servers that speak the protocol on Linux desktops.
enum class ServerKind { PulseAudio, PipeWire };
inline constexpr ServerKind kServerKinds[] = {ServerKind::PulseAudio, ServerKind::PipeWire};
const char* serverName(ServerKind kind); // "PulseAudio" or "PipeWire"
// "pulseaudio" or "pipewire" (any case); none for anything else.
std::optional<ServerKind> serverKindNamed(std::string_view name);

// Starts the server in a temporary runtime folder and points this process at it (PULSE_SERVER
// and the runtime paths), so it must be made before anything in the process talks to an audio
// server. PipeWire runs as a desktop runs it: `pipewire`, `wireplumber` and `pipewire-pulse`
// on a session bus of their own, with no device monitors, so that nothing of the machine's own
// sound is touched. Its PulseAudio service gives parec the graph's default 1024-sample quantum
// as its least, so that a recorder never shrinks the graph below what the program itself asks
// for. Destruction stops every process it started, in reverse order, and removes the folder.
class PulseServer {
public:
    explicit PulseServer(ServerKind kind = ServerKind::PulseAudio);
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    ServerKind kind() const { return kind_; }
    // True once the server answers and its null sink is the default; otherwise error() says why.
    bool running() const { return running_; }
    const std::string& error() const { return error_; }

private:
    void startPulseAudio(const std::string& socket);
    void startPipeWire(const std::string& socket);
    bool start(const std::vector<std::string>& argv, const std::string& log);
    bool waitUntil(const std::function<bool()>& ready, const std::string& what);

    ServerKind kind_;
    std::string dir_;
    std::vector<pid_t> pids_; // in the order started
    bool running_ = false;
    std::string error_;
};

// Records the null sink's monitor (16-bit, 44100 Hz) with parec, reading on a thread of its own
// and time-stamping every block as it arrives. Both servers mix a mono stream into both
// channels at full level (they differ in how they mix two down to one), so the left channel is
// what a program played; the right one also carries a PilotTone.
class MonitorRecorder {
public:
    using Clock = std::chrono::steady_clock;

    MonitorRecorder() = default;
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder&) = delete;
    MonitorRecorder& operator=(const MonitorRecorder&) = delete;

    // Starts parec, asking for fragments of `latencyMs`, and waits until samples flow; false if
    // they do not within a few seconds.
    bool start(int latencyMs = 5);
    // Ends parec and the reading thread; what was recorded stays readable.
    void stop();

    // The left channel; the right one.
    std::vector<std::int16_t> samples() const;
    std::vector<std::int16_t> right() const;
    std::size_t size() const;
    // Waits until the condition on the recording holds or the timeout passes; returns the
    // condition's last answer.
    bool waitFor(const std::function<bool(const std::vector<std::int16_t>&)>& condition,
                 std::chrono::milliseconds timeout) const;
    // The arrival time of the first block holding a sample at or above the threshold at or
    // after index `from`; none if there is no such sample yet.
    std::optional<Clock::time_point> firstLoudArrival(std::size_t from, int threshold) const;

private:
    void readLoop();

    struct Block {
        std::size_t end; // sample count after this block
        Clock::time_point arrival;
    };
    mutable std::mutex mutex_;
    std::vector<std::int16_t> samples_;
    std::vector<std::int16_t> right_;
    std::vector<Block> blocks_;
    pid_t pid_ = -1;
    int fd_ = -1;
    std::thread reader_;
};

// A steady 1 kHz tone on the sink's right channel alone, from a client of its own (pacat), for
// telling the server's own dropouts from a program's: a cycle the server fails to play takes
// the tone with it. Its level is kLevel of full scale. Ends with the object.
class PilotTone {
public:
    static constexpr double kLevel = 0.1;
    explicit PilotTone(std::chrono::seconds length);
    ~PilotTone();
    PilotTone(const PilotTone&) = delete;
    PilotTone& operator=(const PilotTone&) = delete;

private:
    std::string file_;
    pid_t pid_ = -1;
};

// The first and one-past-the-last sample at or above the threshold in magnitude.
struct Span {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t length() const { return last - first; }
    bool empty() const { return last == first; }
};
Span loudSpan(const std::vector<std::int16_t>& s, int threshold, std::size_t from = 0);

// What a command prints on its standard output (run to its end).
std::string commandOutput(const std::vector<std::string>& argv);

// Sum of squares in full-scale units over [from, to) (clamped to the signal).
double energy(const std::vector<float>& s, std::size_t from, std::size_t to);
std::vector<float> toFloat(const std::vector<std::int16_t>& s, std::size_t from = 0);

} // namespace sound_test
