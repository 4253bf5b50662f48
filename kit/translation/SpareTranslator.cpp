// SPDX-License-Identifier: MIT
// A program with a BApplication keeps one translator started ahead, its
// libraries loaded and its sandbox entered, so that an image costs the
// decode and not a process start. Each translator still decodes one image
// only: no image ever shares a process with another.
//
// Reaping a used translator waits for the kernel to take down its
// namespaces, which takes milliseconds (an RCU grace period for the mount
// namespace), so a program with spares reaps, and starts the next spare, on
// a short-lived thread of its own while GetBitmap returns. That spare ends
// when no image came for it for a while: a program showing a burst of
// images gets them all quickly, and one that showed its logo keeps no idle
// process. The first spare, the application's, waits for its image however
// long the program takes to ask. It is started by the program's first
// window once it has handed on its first frame: starting a process holds
// the thread that asks until the translator's exec, and the translator's
// own start takes a core for a while, which cost every program a
// millisecond of its first frame when the spare came with the application
// object, images or not. (A thread of its own to start it would keep its
// stack's pages, some 120 kB, in glibc's cache of stacks.) An image asked
// for sooner gets a translator started for it.
#include "translation/SpareTranslator.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <sys/wait.h>

#include "app/ApplicationEnd.h"
#include "app/ApplicationStart.h"
#include "translation/Translator.h"

namespace kit {

namespace {

// Never destroyed: a program may end while a housekeeping thread runs.
struct Spares {
	std::mutex lock;
	std::condition_variable changed;
	Running spare;
	uint64 generation = 0; // of the spare, which changes with every one
	bool wanted = false;
	bool firstPending = false; // the first spare waits for the first frame
	Launch firstLaunch; // with the environment the application started in
	int housekeepers = 0;
};

Spares& TheSpares()
{
	static Spares* spares = new Spares;
	return *spares;
}

// How long a replacement spare waits for an image before it is ended.
std::chrono::milliseconds SpareIdle()
{
	const char* chosen = std::getenv("KIT_TRANSLATOR_IDLE_MS");
	int ms = chosen != nullptr ? std::atoi(chosen) : 0;
	return std::chrono::milliseconds(ms > 0 ? ms : 5000);
}

// Starts a spare when one is wanted and there is none; returns its
// generation, or 0.
uint64 ReplaceSpare(const Launch& launch)
{
	Spares& spares = TheSpares();
	std::lock_guard<std::mutex> lock(spares.lock);
	if (!spares.wanted || spares.spare.pid > 0)
		return 0;
	std::string ignored;
	if (!Start(launch, &spares.spare, &ignored))
		return 0;
	return ++spares.generation;
}

// The application's first window has handed on its first frame; on that
// window's thread.
void StartFirstSpare()
{
	Spares& spares = TheSpares();
	Launch launch;
	{
		std::lock_guard<std::mutex> lock(spares.lock);
		if (!spares.wanted || !spares.firstPending)
			return;
		spares.firstPending = false;
		launch = std::move(spares.firstLaunch);
		spares.housekeepers++;
	}
	ReplaceSpare(launch);
	std::lock_guard<std::mutex> lock(spares.lock);
	spares.housekeepers--;
	spares.changed.notify_all();
}

// Every application object has one, from its first frame to its end.
[[maybe_unused]] const bool sStartsWithApplications =
	(AtApplicationStart(StartSpareTranslator), AtFirstFrame(StartFirstSpare), true);

// Waits until the spare of this generation is taken or no longer wanted,
// or has waited idle too long, and ends it in the last two cases.
void EndWhenIdle(uint64 generation, std::chrono::milliseconds idleFor)
{
	Spares& spares = TheSpares();
	Running idle;
	{
		std::unique_lock<std::mutex> lock(spares.lock);
		auto gone = [&] {
			return spares.generation != generation || spares.spare.pid <= 0 || !spares.wanted;
		};
		spares.changed.wait_for(lock, idleFor, gone);
		if (spares.generation == generation && spares.spare.pid > 0) {
			idle = std::move(spares.spare);
			spares.spare = Running();
		}
	}
	End(&idle);
}

// The environment is read on the caller's thread and handed on: the program
// may change it while the housekeeper runs.
void Housekeep(pid_t used, Launch launch)
{
	const std::chrono::milliseconds idleFor = SpareIdle();
	Spares& spares = TheSpares();
	{
		std::lock_guard<std::mutex> lock(spares.lock);
		spares.housekeepers++;
	}
	std::thread([used, launch = std::move(launch), idleFor, &spares] {
		while (waitpid(used, nullptr, 0) < 0 && errno == EINTR) {
		}
		if (uint64 generation = ReplaceSpare(launch))
			EndWhenIdle(generation, idleFor);
		std::lock_guard<std::mutex> lock(spares.lock);
		spares.housekeepers--;
		spares.changed.notify_all();
	}).detach();
}

} // namespace

bool TakeSpare(const std::string& path, Running* translator)
{
	Spares& spares = TheSpares();
	Running stale;
	bool taken = false;
	{
		std::lock_guard<std::mutex> lock(spares.lock);
		if (spares.spare.pid <= 0)
			return false;
		if (spares.spare.path == path) {
			*translator = std::move(spares.spare);
			taken = true;
		} else {
			stale = std::move(spares.spare);
		}
		spares.spare = Running();
		spares.changed.notify_all();
	}
	End(&stale);
	return taken;
}

void Finish(Running* translator, Launch launch)
{
	bool wanted;
	{
		Spares& spares = TheSpares();
		std::lock_guard<std::mutex> lock(spares.lock);
		wanted = spares.wanted;
	}
	if (!wanted) {
		End(translator);
		return;
	}
	Housekeep(Kill(translator), std::move(launch));
}

void StartSpareTranslator()
{
	AtApplicationEnd(StopSpareTranslator);
	Launch launch = CurrentLaunch();
	Spares& spares = TheSpares();
	std::lock_guard<std::mutex> lock(spares.lock);
	spares.wanted = true;
	spares.firstPending = true;
	spares.firstLaunch = std::move(launch);
}

void StopSpareTranslator()
{
	Spares& spares = TheSpares();
	Running spare;
	{
		// The housekeeping threads end their spares and start none from
		// now on; once they are done, every translator they had is reaped.
		std::unique_lock<std::mutex> lock(spares.lock);
		spares.wanted = false;
		spares.changed.notify_all();
		spares.changed.wait(lock, [&] { return spares.housekeepers == 0; });
		spare = std::move(spares.spare);
		spares.spare = Running();
	}
	End(&spare);
}

} // namespace kit
