/*
 * Judges whether rendering keeps pace with real time: beginBlock compares the audio counted since
 * each kept mark with the wall time passed, less the time waited, then records a mark for the
 * block now starting.
 */
#include "sampler/engine/renderpace.h"

#include <algorithm>

RenderPaceWindow::Judgement RenderPaceWindow::beginBlock(int64_t now, double seconds) noexcept
{
    Judgement j;
    bool stretch = false;
    double least = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Goes from the newest mark back, so the first one too old ends the walk and is dropped
        // with all older ones.
        const Mark& m = marks[(next - 1 - i + kMarks) % kMarks];
        const int64_t age = now - m.at;
        if (age > kWindowNanos) {
            count = i;
            break;
        }
        const int64_t wall = age - (waitedNanos - m.waited);
        // With 10 ms of audio in 4 ms of wall time, ahead is 6 ms; lead ends with the oldest kept
        // mark's value.
        const double ahead = (audio - m.audio) - double(wall) * 1e-9;
        j.lead = std::max(ahead, 0.0);
        if (age >= kShortestStretchNanos) {
            const double beyond = ahead - kPacedDrift * double(age) * 1e-9;
            least = stretch ? std::min(least, beyond) : beyond;
            stretch = true;
        }
    }
    // One long enough stretch within the slack suffices, as least holds the smallest excess.
    j.paced = stretch && least <= kPacedSlackSeconds;
    judged = judged || stretch;
    j.unjudged = !judged;
    if (!j.paced)
        pacedSince = -1;
    else if (pacedSince < 0)
        pacedSince = now;
    // Latches: once blocks were paced without a break for a whole window, it stays true here.
    devicePace = devicePace || (j.paced && now - pacedSince >= kWindowNanos);
    j.atDevicePace = devicePace;
    marks[next] = Mark { now, waitedNanos, audio };
    next = (next + 1) % kMarks;
    count = std::min(count + 1, kMarks);
    audio += std::max(seconds, 0.0);
    return j;
}
