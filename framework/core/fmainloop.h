#pragma once

// The headless part of the main-loop step, which the application shell's
// event loop calls after it has handled the platform's events: deferred
// change notices are flushed, posted messages delivered, and the notices
// those messages caused flushed in the same step. Main thread only.
void processMainLoopStep();
