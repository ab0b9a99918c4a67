#pragma once

#include <functional>

namespace tavrio {

// Runs `work` on a thread of its own while the calling (window) thread goes on handling its
// events in a local event loop, so that a Break command can reach the work while it runs; returns
// once the work has ended, raising what it raised. Whatever the work uses must not be touched by
// the event handlers meanwhile: the caller disables its commands first.
void RunOffThread(const std::function<void()>& work);

}  // namespace tavrio
