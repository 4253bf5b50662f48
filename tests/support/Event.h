// SPDX-License-Identifier: MIT
// A one-shot signal between threads, for tests.
#ifndef TVK_TESTS_EVENT_H
#define TVK_TESTS_EVENT_H

#include <condition_variable>
#include <mutex>

namespace tvk {

class Event {
public:
	void Set()
	{
		std::lock_guard<std::mutex> lock(fMutex);
		fSet = true;
		fChanged.notify_all();
	}
	void Wait()
	{
		std::unique_lock<std::mutex> lock(fMutex);
		fChanged.wait(lock, [this] { return fSet; });
	}

private:
	std::mutex fMutex;
	std::condition_variable fChanged;
	bool fSet = false;
};

} // namespace tvk

#endif
