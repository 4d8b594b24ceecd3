// The recording view and clock of the tests.
#include "support/recording_view.h"

namespace testing_support {

using engine::SoundCue;
using engine::TileLook;
using engine::TileRef;

// Gives the name used in each "cue <name>" entry; a value outside the listed enumerators leaves
// the switch and yields "?".
const char* cueName(SoundCue cue) {
    switch (cue) {
    case SoundCue::Click:
        return "Click";
    case SoundCue::Hover:
        return "Hover";
    case SoundCue::Deselect:
        return "Deselect";
    case SoundCue::Swap:
        return "Swap";
    case SoundCue::InvalidSwap:
        return "InvalidSwap";
    case SoundCue::Removal:
        return "Removal";
    case SoundCue::Victory:
        return "Victory";
    }
    return "?";
}

// Same fallback to "?" as cueName, for the "look <n> <name>" entries.
const char* lookName(TileLook look) {
    switch (look) {
    case TileLook::Normal:
        return "Normal";
    case TileLook::Selected:
        return "Selected";
    case TileLook::Hover:
        return "Hover";
    }
    return "?";
}

// Keeps the recorded order; rfind from position 0 can only match at the start, so each entry is
// tested for the prefix alone, and an empty prefix returns every entry.
std::vector<std::string> RecordingView::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : calls) {
        if (c.rfind(prefix, 0) == 0) {
            out.push_back(c);
        }
    }
    return out;
}

// The entry is in calls before during runs, so a hook that reads calls already sees the call that
// triggered it.
void RecordingView::record(std::string entry) {
    calls.push_back(entry);
    if (during) {
        during(entry);
    }
}

void RecordingView::setTileLook(TileRef tile, TileLook look) {
    record("look " + std::to_string(tile.number) + " " + lookName(look));
}
void RecordingView::setTileEnabled(TileRef tile, bool enabled) {
    record(std::string(enabled ? "enable " : "disable ") + std::to_string(tile.number));
}
void RecordingView::destroyTile(TileRef tile) {
    record("destroy " + std::to_string(tile.number));
}
void RecordingView::setTitle(const std::string& text) {
    // Stored before recording, so during sees the new title.
    title = text;
    record("title " + text);
}
void RecordingView::playCue(SoundCue cue) {
    record(std::string("cue ") + cueName(cue));
}
void RecordingView::pickBlink(TileRef first, TileRef second) {
    record("blink " + std::to_string(first.number) + " " + std::to_string(second.number));
}
void RecordingView::swapGlide(TileRef first, TileRef second) {
    record("glide " + std::to_string(first.number) + " " + std::to_string(second.number));
}
void RecordingView::removalFlash(const std::string& text, TileRef tile,
                                 std::optional<TileRef> second) {
    // With a second tile the entry reads "flash 5 12 <text>", without it "flash 5 <text>".
    std::string entry = "flash " + std::to_string(tile.number);
    if (second) {
        entry += " " + std::to_string(second->number);
    }
    record(entry + " " + text);
}
void RecordingView::showInfo(const std::string& text) {
    record("info " + text);
}
bool RecordingView::askOkCancel(const std::string& text) {
    record("okcancel " + text);
    // Recorded whatever the answer, so a test can check the question was asked even when it
    // answers no.
    return okCancelAnswer;
}
void RecordingView::clearStepLog() {
    stepLog.clear();
    record("clearlog");
}
void RecordingView::appendStepLine(const std::string& firstCaption,
                                   const std::string& secondCaption) {
    // Mirrors the step box: captions "01" and "91" add "01,91\r\n".
    stepLog += firstCaption + "," + secondCaption + "\r\n";
    record("append " + firstCaption + "," + secondCaption);
}
void RecordingView::quickSwap(TileRef first, TileRef second) {
    record("quickswap " + std::to_string(first.number) + " " + std::to_string(second.number));
}
void RecordingView::restoreTile(TileRef tile) {
    record("restore " + std::to_string(tile.number));
}
void RecordingView::removeLastStepLine() {
    // The log's lines each end in CR LF: drop the last one.
    if (stepLog.size() >= 2) {
        // Searching back from size-3 skips the final CR LF: for "01,91\r\n02,92\r\n" (14 chars) it
        // finds the one at index 5 and erases from 7, leaving "01,91\r\n"; with one line none is
        // found and the log empties.
        const std::size_t end = stepLog.rfind("\r\n", stepLog.size() - 3);
        stepLog.erase(end == std::string::npos ? 0 : end + 2);
    }
    record("unappend");
}
void RecordingView::setSettleEnabled(bool enabled) {
    settleEnabled = enabled;
    record(std::string("settle ") + (enabled ? "on" : "off"));
}
void RecordingView::rebuildWindow() {
    // Counted before recording, so during sees the new count.
    ++rebuilds;
    record("rebuild");
}
void RecordingView::pumpEvents() {
    record("pump");
}

} // namespace testing_support
