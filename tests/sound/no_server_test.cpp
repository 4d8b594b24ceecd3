// The sound system without an audio server, from the start or lost in the middle of a clip: it
// must stay silent, say nothing, never hold up its caller and go away cleanly.
#include "pulse_server.h"

#include "ui/sound/sound_system.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

void ensureApp() {
    static int argc = 1;
    static char name[] = "sound_no_server_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Sends the standard error to a file while it lives; text() reads what arrived.
class CapturedStderr {
public:
    CapturedStderr() {
        if (!file_.open()) {
            ADD_FAILURE() << "cannot create a file for the standard error";
            return;
        }
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        dup2(file_.handle(), STDERR_FILENO);
    }
    ~CapturedStderr() { restore(); }
    std::string text() {
        restore();
        QFile read(file_.fileName());
        return read.open(QIODevice::ReadOnly) ? read.readAll().toStdString() : "(unreadable)";
    }

private:
    void restore() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
        }
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

// Calls every cue a number of times; the calls' durations, in nanoseconds, sorted.
std::vector<qint64> playEverything(sound::SoundSystem& sound, int rounds) {
    std::vector<qint64> took;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < engine::kSoundCueCount; ++i) {
            QElapsedTimer t;
            t.start();
            sound.playCue(static_cast<engine::SoundCue>(i));
            took.push_back(t.nsecsElapsed());
        }
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(10ms);
    }
    std::sort(took.begin(), took.end());
    return took;
}

// A call that waited for the server would take a connection timeout, hundreds of milliseconds
// or more, and every call after the server went would wait alike; a busy machine may hold up
// a few calls for a while. So: at least nine calls in ten within 50 ms (room for a sanitizer
// build on a busy machine), and none beyond a second.
void expectPrompt(const std::vector<qint64>& took) {
    ASSERT_FALSE(took.empty());
    EXPECT_LT(took[took.size() * 9 / 10], 50'000'000) << "calls waited for the server";
    EXPECT_LT(took.back(), 1'000'000'000) << "a call waited for the server";
}

// On PulseAudio and on PipeWire's PulseAudio service.
class LostAudioServer : public ::testing::TestWithParam<sound_test::ServerKind> {};

// Guards against a crash, a stall or console messages when the audio server dies while a clip
// is sounding: later cues return at once and the sound system still ends promptly.
TEST_P(LostAudioServer, GoingAwayMidClipLeavesTheGameSilentAndResponsive) {
    auto server = std::make_unique<sound_test::PulseServer>(GetParam());
    ASSERT_TRUE(server->running()) << server->error();
    ensureApp();
    CapturedStderr console;
    std::vector<qint64> took;
    QElapsedTimer life;
    life.start();
    {
        sound::SoundSystem sound;
        QCoreApplication::processEvents();
        sound.playCue(engine::SoundCue::Victory);
        std::this_thread::sleep_for(300ms);
        server.reset(); // the server is stopped with the clip still sounding
        took = playEverything(sound, 20);
    }
    EXPECT_LT(life.elapsed(), 4000) << "the sound system stalled after losing its server";
    expectPrompt(took);
    EXPECT_EQ(console.text(), "") << "the sound system wrote to the console";
}

// Guards against a sound system that stays silent after its server has gone away and come
// back (a desktop's sound server restarted): the next cue after the restart is heard.
TEST_P(LostAudioServer, TheNextCueAfterARestartSounds) {
    auto server = std::make_unique<sound_test::PulseServer>(GetParam());
    ASSERT_TRUE(server->running()) << server->error();
    ensureApp();
    CapturedStderr console;
    sound::SoundSystem sound;
    QCoreApplication::processEvents();
    sound.playCue(engine::SoundCue::Click);
    std::this_thread::sleep_for(300ms);
    server.reset();
    sound.playCue(engine::SoundCue::Click); // no server: dropped
    std::this_thread::sleep_for(200ms);
    // The new server's address replaces the old one in the environment, as a restarted
    // desktop server's socket would come back at its place.
    server = std::make_unique<sound_test::PulseServer>(GetParam());
    ASSERT_TRUE(server->running()) << server->error();
    sound_test::MonitorRecorder recorder;
    ASSERT_TRUE(recorder.start());
    const std::size_t mark = recorder.size();
    sound.playCue(engine::SoundCue::Swap);
    EXPECT_TRUE(recorder.waitFor(
        [mark](const std::vector<std::int16_t>& s) {
            return !sound_test::loudSpan(s, 328, mark).empty();
        },
        5s))
        << "the cue after the restart was not heard";
    recorder.stop();
    EXPECT_EQ(console.text(), "") << "the sound system wrote to the console";
}

INSTANTIATE_TEST_SUITE_P(Servers, LostAudioServer, testing::ValuesIn(sound_test::kServerKinds),
                         [](const auto& server) { return sound_test::serverName(server.param); });

// Guards against a stall, a crash or a message on the console when the audio server is
// missing: every call returns at once, and the console hears only the program's own messages.
TEST(NoAudioServer, PlaysNothingSaysNothingAndNeverStalls) {
    setenv("PULSE_SERVER", "unix:/nonexistent/quorvane/native", 1);
    setenv("PULSE_RUNTIME_PATH", "/nonexistent/quorvane", 1);
    setenv("XDG_RUNTIME_DIR", "/nonexistent/quorvane", 1);
    ensureApp();
    CapturedStderr console;
    std::vector<qint64> took;
    QElapsedTimer life;
    life.start();
    {
        sound::SoundSystem sound;
        QCoreApplication::processEvents();
        took = playEverything(sound, 20);
    }
    EXPECT_LT(life.elapsed(), 3000) << "making, using and ending the sound system stalled";
    // The sound system hushes only its own messages, not the program's.
    qWarning("a message of the program's own");
    expectPrompt(took);
    EXPECT_EQ(console.text(), "a message of the program's own\n")
        << "the sound system wrote to the console, or swallowed another message";
}

} // namespace
