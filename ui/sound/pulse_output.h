// The audio thread: the connection to the audio server (PulseAudio, or PipeWire's PulseAudio
// service) on libpulse's threaded main loop, and the stream that CueStream fills.
#pragma once

#include "ui/sound/mixer.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sound {

// Hand-over from the calling thread to the audio thread.
struct SharedQueue {
    struct Pending {
        std::shared_ptr<const Clip> clip;
        std::chrono::steady_clock::time_point asked;
    };
    std::mutex mutex;
    std::vector<Pending> pending;
    bool connectAsked = false;
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Any thread: makes the audio thread take what waits in the queue (and connect, when
    // connectAsked is set). Never blocks.
    virtual void wake() = 0;
};

// Starts the audio thread; null when it could not be started. Nothing is sent to the server
// before the first wake().
std::unique_ptr<AudioOutput> startPulseOutput(std::shared_ptr<SharedQueue> queue, std::string name);

} // namespace sound
