// The audio layer's notices, by name, to whoever observes them. A notice is
// delivered at once on the posting thread (the batch loader posts from its
// own thread).
//
// Ownership: observers are kept, with the owner token they were added
// under, until removeAudioObserver(owner). An observer may add or remove
// observers while it is called. Any thread.
#pragma once

#include <functional>
#include <string>

namespace kite {

// A play failed while no OpenAL context was current.
extern const char* const kKSN_BadAlContext;
// A batch load of buffers finished.
extern const char* const kKSN_AsynchLoadComplete;
// The shared audio manager was just created.
extern const char* const kKSN_AudioManagerInitialised;

void addAudioObserver(const void* owner, const std::string& name, std::function<void()> observer);
void removeAudioObserver(const void* owner);
void postAudioNotification(const std::string& name);

} // namespace kite
