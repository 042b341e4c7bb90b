#pragma once
// Waking the backend's wait: called when a message is posted to a thread's queue from another
// thread, so that a loop waiting on a real display sees the post at once.
namespace platform::display {

void WakeBackend();

}  // namespace platform::display
