// SPDX-License-Identifier: MIT
// ctest-label: threads
// BLooper, BHandler and BInvoker: posting, the lock, dispatching and quitting.
#include <AppDefs.h>
#include <Handler.h>
#include <Invoker.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "app/InputSerials.h"
#include "support/Event.h"

namespace {

// Runs loopers on real threads and checks posting order, handler dispatch, locking, quitting and
// BInvoker. The looper tests put a Probe and some Events on the stack, create a TestLooper with
// new, and talk to it through PostMessage() and its lock while its callback reports back by
// setting Events. Since a looper deletes itself when it quits, what happened is read from the
// Probe or from captured locals, not from the looper. Those locals have to stay alive until the
// looper is gone, which is why tests end with Quit() or by waiting for the destroyed event.
const uint32 kPing = 'ping';
const uint32 kBlock = 'blok';

using tvk::Event;

// What a test looper leaves behind; it outlives the looper.
struct Probe {
	std::atomic<int> quitRequests{0};
	// QuitRequested() returns this, so a test can change the looper's answer while it runs.
	std::atomic<bool> allowQuit{true};
	std::atomic<int> destructions{0};
	// Tells deletion by the looper's own thread from deletion by the thread that called Quit().
	std::atomic<thread_id> destroyedOn{0};
	Event destroyed;
};

class TestLooper : public BLooper {
public:
	explicit TestLooper(Probe* probe, std::function<void(BMessage*)> onMessage = nullptr)
		: BLooper("test looper"),
		  fProbe(probe),
		  fOnMessage(std::move(onMessage))
	{
	}

	// The event is set after the two stores, so a thread that wakes from destroyed.Wait() finds
	// the thread id and the count in place. The BLooper part is torn down only after this body.
	~TestLooper() override
	{
		fProbe->destroyedOn = find_thread(NULL);
		fProbe->destructions++;
		fProbe->destroyed.Set();
	}

	bool QuitRequested() override
	{
		// Counted before the answer is given, so refused requests show up too.
		fProbe->quitRequests++;
		return fProbe->allowQuit;
	}

	void MessageReceived(BMessage* message) override
	{
		// Messages end here and are not passed on to BLooper. Without a callback they are simply
		// ignored.
		if (fOnMessage)
			fOnMessage(message);
	}

private:
	Probe* fProbe;
	std::function<void(BMessage*)> fOnMessage;
};

class CountingHandler : public BHandler {
public:
	CountingHandler()
		: BHandler("counter")
	{
	}

	void MessageReceived(BMessage* message) override
	{
		received++;
		lastWhat = message->what;
		// Sampled during the dispatch itself, because the lock may be gone by the time the test
		// looks.
		lockedByLooper = Looper() != nullptr && Looper()->IsLocked();
		// Comes last, so a waiter that wakes up can read the other fields.
		handled.Set();
	}

	std::atomic<int> received{0};
	std::atomic<uint32> lastWhat{0};
	std::atomic<bool> lockedByLooper{false};
	Event handled;
};

// Quits a running looper from the test's thread and waits until it is gone.
void QuitFromHere(BLooper* looper)
{
	// On failure the ASSERT leaves only this helper, not the calling test. There is no Unlock() to
	// match, since the looper no longer exists when Quit() returns.
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
}

// --- Posting ---

TEST(LooperPosting, KeepsEachPostersOrderAndLosesNothing)
{
	const int kPosters = 8;
	const int kPerPoster = 500;
	std::map<int32, std::vector<int32>> seen; // touched on the looper thread only
	Event allSeen;
	Probe probe;
	TestLooper* looper = new TestLooper(&probe, [&](BMessage* message) {
		if (message->what == 'done') {
			allSeen.Set();
			return;
		}
		seen[message->GetInt32("poster", -1)].push_back(message->GetInt32("seq", -1));
	});
	looper->Run();

	std::vector<std::thread> posters;
	for (int p = 0; p < kPosters; p++) {
		posters.emplace_back([looper, p] {
			BMessage message(kPing);
			message.AddInt32("poster", p);
			message.AddInt32("seq", 0);
			for (int seq = 0; seq < kPerPoster; seq++) {
				message.ReplaceInt32("seq", seq);
				ASSERT_EQ(looper->PostMessage(&message), B_OK);
			}
		});
	}
	for (std::thread& poster : posters)
		poster.join();
	looper->PostMessage('done');
	allSeen.Wait();

	ASSERT_EQ(seen.size(), (size_t)kPosters);
	for (const auto& [poster, sequence] : seen) {
		ASSERT_EQ(sequence.size(), (size_t)kPerPoster) << "poster " << poster;
		for (int seq = 0; seq < kPerPoster; seq++)
			ASSERT_EQ(sequence[seq], seq) << "poster " << poster;
	}
	QuitFromHere(looper);
	EXPECT_EQ(probe.destructions, 1);
}

TEST(LooperPosting, ReturnsAtOnceWhileTheLooperIsBusyOrLocked)
{
	Event entered;
	Event release;
	std::vector<uint32> order; // looper thread only until the end
	Event pinged;
	Probe probe;
	TestLooper* looper = new TestLooper(&probe, [&](BMessage* message) {
		order.push_back(message->what);
		if (message->what == kBlock) {
			entered.Set();
			release.Wait();
		}
		if (message->what == kPing)
			pinged.Set();
	});
	looper->Run();

	looper->PostMessage(kBlock);
	entered.Wait();
	// The looper is locked by its own thread and stuck in a handler.
	EXPECT_EQ(looper->LockingThread(), looper->Thread());
	EXPECT_EQ(looper->PostMessage('more'), B_OK);
	std::thread other([looper] { EXPECT_EQ(looper->PostMessage(kPing), B_OK); });
	other.join();
	release.Set();
	pinged.Wait();

	EXPECT_EQ(order, (std::vector<uint32>{kBlock, 'more', kPing}));
	QuitFromHere(looper);
}

TEST(LooperPosting, ThePosterKeepsItsMessage)
{
	Event handled;
	int32 received = 0;
	Probe probe;
	TestLooper* looper = new TestLooper(&probe, [&](BMessage* message) {
		received = message->GetInt32("n", -1);
		handled.Set();
	});
	looper->Run();

	BMessage message(kPing);
	message.AddInt32("n", 1);
	ASSERT_TRUE(looper->Lock()); // hold the dispatch back until we changed it
	looper->PostMessage(&message);
	message.ReplaceInt32("n", 2);
	looper->Unlock();
	handled.Wait();

	EXPECT_EQ(received, 1);
	EXPECT_EQ(message.GetInt32("n", -1), 2);
	QuitFromHere(looper);
}

// --- Handlers ---

TEST(LooperHandlers, MessageGoesToTheHandlerOnTheLooperThreadLocked)
{
	Probe probe;
	TestLooper* looper = new TestLooper(&probe);
	CountingHandler handler;
	looper->AddHandler(&handler);
	EXPECT_EQ(handler.Looper(), looper);
	EXPECT_EQ(looper->CountHandlers(), 2); // the looper is its own first handler
	EXPECT_EQ(looper->HandlerAt(0), looper);
	looper->Run();

	BMessage message(kPing);
	ASSERT_EQ(looper->PostMessage(&message, &handler), B_OK);
	handler.handled.Wait();

	EXPECT_EQ(handler.received, 1);
	EXPECT_EQ(handler.lastWhat, kPing);
	EXPECT_TRUE(handler.lockedByLooper);
	ASSERT_TRUE(looper->Lock());
	EXPECT_TRUE(looper->RemoveHandler(&handler));
	EXPECT_EQ(handler.Looper(), nullptr);
	looper->Quit();
}

TEST(LooperHandlers, HandlerOfAnotherLooperIsRefused)
{
	Probe probe;
	TestLooper* looper = new TestLooper(&probe);
	CountingHandler stray;
	BMessage message(kPing);
	EXPECT_EQ(looper->PostMessage(&message, &stray), B_MISMATCHED_VALUES);
	looper->Quit(); // never run: deleted right here
	EXPECT_EQ(probe.destructions, 1);
}

TEST(LooperHandlers, MessageForAHandlerDeletedMeanwhileIsDropped)
{
	Event pinged;
	Probe probe;
	TestLooper* looper = new TestLooper(&probe, [&](BMessage*) { pinged.Set(); });
	CountingHandler* handler = new CountingHandler;
	looper->AddHandler(handler);
	looper->Run();

	ASSERT_TRUE(looper->Lock());
	BMessage message(kPing);
	looper->PostMessage(&message, handler);
	delete handler; // takes itself out of the looper
	looper->Unlock();
	looper->PostMessage(kPing);
	pinged.Wait();

	EXPECT_EQ(looper->CountHandlers(), 1);
	QuitFromHere(looper);
}

// A message posted with no handler goes to the preferred handler the looper
// has when it comes up; the one-argument post and a quit request go to the
// looper; a handler taken out of the looper stops being preferred.
TEST(LooperHandlers, NoHandlerMeansThePreferredOneAtDispatch)
{
	std::atomic<int> atLooper{0};
	Event reached[3];
	Probe probe;
	probe.allowQuit = false;
	TestLooper* looper = new TestLooper(&probe, [&](BMessage*) { reached[atLooper++].Set(); });
	CountingHandler first, second;
	looper->AddHandler(&first);
	looper->AddHandler(&second);
	EXPECT_EQ(looper->PreferredHandler(), nullptr);
	looper->Run();

	ASSERT_TRUE(looper->Lock());
	looper->SetPreferredHandler(&first);
	BMessage ping(kPing);
	looper->PostMessage(&ping, NULL);
	looper->SetPreferredHandler(&second); // before it is dispatched
	EXPECT_EQ(looper->PreferredHandler(), &second);
	looper->Unlock();
	second.handled.Wait();
	EXPECT_EQ(first.received, 0);
	EXPECT_EQ(second.received, 1);

	looper->PostMessage(&ping); // the looper itself
	reached[0].Wait();
	BMessage quit(B_QUIT_REQUESTED);
	looper->PostMessage(&quit, NULL);
	looper->PostMessage(&ping); // handled after the quit request
	reached[1].Wait();
	EXPECT_EQ(probe.quitRequests, 1);
	EXPECT_EQ(second.received, 1);

	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(&second);
	EXPECT_EQ(looper->PreferredHandler(), nullptr);
	looper->PostMessage(&ping, NULL);
	looper->Unlock();
	reached[2].Wait();
	EXPECT_EQ(atLooper, 3);
	probe.allowQuit = true;
	QuitFromHere(looper);
}

// --- Input serials ---

// A window hears how far its input is handled: a serial only once its own
// message and all that its thread posted to itself while handling it (even
// to a handler that went away meanwhile) are through.
TEST(LooperInputSerials, HandledOnceEverythingTheInputSetGoingIsThrough)
{
	std::mutex mutex;
	std::condition_variable changed;
	std::vector<std::pair<uint64, int>> heard; // serial, messages dispatched by then
	int dispatched = 0; // on the looper thread
	auto hears = [&](uint64 serial) {
		std::unique_lock<std::mutex> lock(mutex);
		return changed.wait_for(lock, std::chrono::seconds(10),
			[&] { return !heard.empty() && heard.back().first >= serial; });
	};
	Probe probe;
	CountingHandler* doomed = new CountingHandler;
	TestLooper* looper = nullptr;
	looper = new TestLooper(&probe, [&](BMessage* message) {
		dispatched++;
		const int32 chain = message->GetInt32("chain", 0);
		if (chain > 0) {
			BMessage next(kPing);
			next.AddInt32("chain", chain - 1);
			looper->PostMessage(&next);
		}
		if (message->GetBool("orphan", false)) {
			BMessage lost(kPing);
			looper->PostMessage(&lost, doomed);
			delete doomed;
		}
	});
	looper->AddHandler(doomed);
	kit::InputSerials::Listen(looper, [&](uint64 serial) {
		std::lock_guard<std::mutex> lock(mutex);
		heard.push_back({serial, dispatched});
		changed.notify_all();
	});
	BMessage first(kPing);
	first.AddInt32("chain", 2);
	BMessage second(kPing);
	BMessage third(kPing);
	third.AddBool("orphan", true);
	// Queued before the looper takes any: 1, 2, then what 1 sets going.
	ASSERT_EQ(kit::InputSerials::Post(looper, &first, 1), B_OK);
	ASSERT_EQ(kit::InputSerials::Post(looper, &second, 2), B_OK);
	looper->Run();
	EXPECT_TRUE(hears(2));
	ASSERT_EQ(kit::InputSerials::Post(looper, &third, 3), B_OK);
	EXPECT_TRUE(hears(3)) << "the message for the handler that went away is through too";
	QuitFromHere(looper);
	std::lock_guard<std::mutex> lock(mutex);
	ASSERT_EQ(heard.size(), 2u);
	EXPECT_EQ(heard[0].first, 2u);
	EXPECT_EQ(heard[0].second, 4) << "1, 2 and the two messages 1 posted";
	EXPECT_EQ(heard[1].first, 3u);
}

// --- The lock ---

TEST(LooperLock, ANewLooperIsLockedByItsCreatorUntilRun)
{
	Probe probe;
	TestLooper* looper = new TestLooper(&probe);
	EXPECT_TRUE(looper->IsLocked());
	EXPECT_EQ(looper->LockingThread(), find_thread(NULL));

	thread_id thread = looper->Run();
	EXPECT_GT(thread, 0);
	EXPECT_NE(thread, find_thread(NULL));
	EXPECT_EQ(looper->Thread(), thread);
	// Run() gave up the lock that the creating thread had held since construction.
	EXPECT_FALSE(looper->IsLocked());
	EXPECT_EQ(BLooper::LooperForThread(thread), looper);
	QuitFromHere(looper);
	EXPECT_EQ(BLooper::LooperForThread(thread), nullptr);
}

// What is posted before Run waits for the thread and comes first, in its
// order, on the thread Run names, locked; a lock the creator took on top of
// the first one still holds the thread back until it is given back.
TEST(LooperLock, WhatWasPostedBeforeRunComesFirstOnItsThread)
{
	for (bool extraLock : {false, true}) {
		SCOPED_TRACE(extraLock ? "locked once more before Run" : "the first lock only");
		struct Seen {
			int32 n;
			thread_id thread;
			bool locked;
		};
		std::mutex mutex;
		std::vector<Seen> seen;
		Event last;
		Probe probe;
		TestLooper* looper = nullptr;
		looper = new TestLooper(&probe, [&](BMessage* message) {
			std::lock_guard<std::mutex> lock(mutex);
			seen.push_back({message->GetInt32("n", -1), find_thread(NULL), looper->IsLocked()});
			if (message->GetInt32("n", -1) == 4)
				last.Set();
		});
		for (int32 n = 0; n < 3; n++) {
			BMessage message(kPing);
			message.AddInt32("n", n);
			ASSERT_EQ(looper->PostMessage(&message), B_OK);
		}
		if (extraLock) {
			ASSERT_TRUE(looper->Lock());
		}
		thread_id thread = looper->Run();
		ASSERT_GT(thread, 0);
		EXPECT_EQ(looper->Thread(), thread);
		BMessage message(kPing);
		message.AddInt32("n", 3);
		ASSERT_EQ(looper->PostMessage(&message), B_OK);
		if (extraLock) {
			EXPECT_TRUE(looper->IsLocked());
			EXPECT_EQ(looper->CountLocks(), 1);
			snooze(2000); // time for the thread to take a message it must not
			{
				std::lock_guard<std::mutex> lock(mutex);
				EXPECT_TRUE(seen.empty()) << "dispatched while the creator held the lock";
			}
			looper->Unlock();
		}
		EXPECT_FALSE(looper->IsLocked());
		message.ReplaceInt32("n", 4);
		ASSERT_EQ(looper->PostMessage(&message), B_OK);
		last.Wait();
		{
			std::lock_guard<std::mutex> lock(mutex);
			ASSERT_EQ(seen.size(), 5u);
			for (int32 n = 0; n < 5; n++) {
				EXPECT_EQ(seen[n].n, n);
				EXPECT_EQ(seen[n].thread, thread) << "message " << n;
				EXPECT_TRUE(seen[n].locked) << "message " << n;
			}
		}
		QuitFromHere(looper);
		EXPECT_EQ(probe.destructions, 1);
	}
}

TEST(LooperLock, IsRecursiveAndOwnedByOneThread)
{
	Probe probe;
	TestLooper* looper = new TestLooper(&probe);
	looper->Run();

	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());
	EXPECT_EQ(looper->CountLocks(), 2);
	EXPECT_EQ(looper->LockingThread(), find_thread(NULL));

	std::atomic<bool> released{false};
	std::atomic<bool> acquiredTooEarly{false};
	std::thread other([&] {
		EXPECT_FALSE(looper->IsLocked());
		looper->Unlock(); // not the owner: ignored
		ASSERT_TRUE(looper->Lock());
		acquiredTooEarly = !released;
		looper->Unlock();
	});
	snooze(2000); // gives the other thread time to queue up on the lock
	looper->Unlock();
	EXPECT_EQ(looper->CountLocks(), 1);
	snooze(2000);
	released = true;
	looper->Unlock();
	other.join();

	EXPECT_FALSE(acquiredTooEarly);
	QuitFromHere(looper);
}

TEST(LooperLock, KeepsThreadsOutOfEachOthersWay)
{
	const int kThreads = 6;
	const int kRounds = 2000;
	Probe probe;
	TestLooper* looper = new TestLooper(&probe);
	looper->Run();
	std::atomic<bool> inside{false};
	std::atomic<int> overlaps{0};
	long counter = 0; // guarded only by the looper's lock

	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		threads.emplace_back([&] {
			for (int round = 0; round < kRounds; round++) {
				ASSERT_TRUE(looper->Lock());
				if (inside.exchange(true))
					overlaps++;
				counter++;
				inside = false;
				looper->Unlock();
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();

	EXPECT_EQ(overlaps, 0);
	EXPECT_EQ(counter, (long)kThreads * kRounds);
	QuitFromHere(looper);
}

// --- Quitting ---

TEST(LooperQuit, RefusedQuitKeepsItRunningAcceptedQuitDeletesItOnce)
{
	Probe probe;
	probe.allowQuit = false;
	Event pinged;
	TestLooper* looper = new TestLooper(&probe, [&](BMessage*) { pinged.Set(); });
	thread_id thread = looper->Run();

	looper->PostMessage(B_QUIT_REQUESTED);
	looper->PostMessage(kPing);
	// The ping is queued behind the quit request, so its arrival shows that the request was
	// refused and the loop went on.
	pinged.Wait();
	EXPECT_EQ(probe.quitRequests, 1);
	EXPECT_EQ(probe.destructions, 0);

	probe.allowQuit = true;
	looper->PostMessage(B_QUIT_REQUESTED);
	// From the accepted request on, the looper may vanish at any moment, so only the probe is
	// used.
	probe.destroyed.Wait();

	EXPECT_EQ(probe.quitRequests, 2);
	EXPECT_EQ(probe.destructions, 1);
	EXPECT_EQ(probe.destroyedOn, thread);
}

TEST(LooperQuit, FromAnotherThreadReturnsOnceTheLooperIsGone)
{
	Probe probe;
	std::atomic<int> pings{0};
	TestLooper* looper = new TestLooper(&probe, [&](BMessage*) { pings++; });
	thread_id thread = looper->Run();

	ASSERT_TRUE(looper->Lock());
	for (int i = 0; i < 5; i++)
		looper->PostMessage(kPing);
	looper->Quit();

	EXPECT_EQ(probe.destructions, 1);
	EXPECT_EQ(probe.destroyedOn, thread);
	EXPECT_EQ(pings, 0); // what was still queued is not handled
	EXPECT_EQ(probe.quitRequests, 0); // Quit() does not ask
}

TEST(LooperQuit, FromItsOwnThreadFinishesTheDispatchFirst)
{
	Probe probe;
	std::atomic<bool> finished{false};
	// The callback needs the looper's address, which is known only after construction. It is
	// captured by reference and filled in before Run().
	BLooper* self = nullptr;
	TestLooper* looper = new TestLooper(&probe, [&](BMessage*) {
		self->Quit();
		// Still alive until the dispatch returns.
		EXPECT_TRUE(self->IsLocked());
		// Reached only if Quit() returns to the handler instead of ending the thread on the spot.
		finished = true;
	});
	self = looper;
	// Both queued before Run: once the looper may be gone, it must not be
	// touched from here.
	looper->PostMessage(kPing);
	looper->PostMessage(kPing);
	thread_id thread = looper->Run();
	probe.destroyed.Wait();

	EXPECT_TRUE(finished);
	EXPECT_EQ(probe.destructions, 1);
	EXPECT_EQ(probe.destroyedOn, thread);
}

TEST(LooperQuit, NeverRunLooperIsDeletedOnTheSpot)
{
	Probe probe;
	TestLooper* looper = new TestLooper(&probe);
	looper->PostMessage(kPing);
	// Needs no Lock() first, as the creating thread holds the lock until Run().
	looper->Quit();
	EXPECT_EQ(probe.destructions, 1);
	EXPECT_EQ(probe.destroyedOn, find_thread(NULL));
}

TEST(LooperQuit, OthersCannotLockOrPostOnceItQuits)
{
	Probe probe;
	Event entered;
	Event release;
	// This and the next flag start with the opposite of the expected result, so a thread that did
	// nothing would fail the test.
	std::atomic<status_t> postAfterQuit{B_OK};
	std::atomic<bool> lockAfterQuit{true};
	BLooper* self = nullptr;
	TestLooper* looper = new TestLooper(&probe, [&](BMessage*) {
		self->Quit();
		// Set after Quit(), so the other thread makes its attempts while the looper is already
		// quitting.
		entered.Set();
		release.Wait();
	});
	self = looper;
	looper->Run();
	looper->PostMessage(kPing);
	entered.Wait();
	// The looper is still there (its dispatch is blocked), but quitting.
	std::thread other([&] {
		postAfterQuit = looper->PostMessage(kPing);
		lockAfterQuit = looper->Lock();
		// Must follow both calls, since it lets the dispatch end and the looper be deleted.
		release.Set();
	});
	other.join();
	probe.destroyed.Wait();

	EXPECT_EQ(postAfterQuit, B_BAD_PORT_ID);
	EXPECT_FALSE(lockAfterQuit);
	EXPECT_EQ(probe.destructions, 1);
}

// --- Current message and dispatch ---

TEST(LooperDispatch, CurrentMessageIsTheOneBeingHandled)
{
	Probe probe;
	Event handled;
	std::atomic<bool> matched{false};
	BLooper* self = nullptr;
	TestLooper* looper = new TestLooper(&probe, [&](BMessage* message) {
		// Compares addresses, so a copy of the message would not do.
		matched = self->CurrentMessage() == message && message->what == kPing;
		handled.Set();
	});
	self = looper;
	EXPECT_EQ(looper->CurrentMessage(), nullptr);
	looper->Run();
	looper->PostMessage(kPing);
	handled.Wait();

	EXPECT_TRUE(matched);
	QuitFromHere(looper);
}

// --- BInvoker ---

TEST(Invoker, PostsACopyToTheHandlerInItsLooper)
{
	Probe probe;
	TestLooper* looper = new TestLooper(&probe);
	CountingHandler handler;
	looper->AddHandler(&handler);
	looper->Run();

	BInvoker invoker(new BMessage('invk'), &handler);
	EXPECT_EQ(invoker.Command(), (uint32)'invk');
	BLooper* targetLooper = nullptr;
	EXPECT_EQ(invoker.Target(&targetLooper), &handler);
	EXPECT_EQ(targetLooper, looper);
	ASSERT_EQ(invoker.Invoke(), B_OK);
	handler.handled.Wait();

	EXPECT_EQ(handler.lastWhat, (uint32)'invk');
	EXPECT_EQ(invoker.Message()->what, (uint32)'invk'); // the invoker keeps its own
	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(&handler);
	looper->Quit();
}

TEST(Invoker, LooperTargetGetsTheMessageItself)
{
	Probe probe;
	Event handled;
	std::atomic<uint32> what{0};
	TestLooper* looper = new TestLooper(&probe, [&](BMessage* message) {
		what = message->what;
		handled.Set();
	});
	looper->Run();

	BInvoker invoker;
	invoker.SetMessage(new BMessage('frst'));
	invoker.SetMessage(new BMessage('scnd')); // the first one is deleted
	invoker.SetTarget(nullptr, looper);
	BMessage explicitMessage('expl');
	ASSERT_EQ(invoker.Invoke(&explicitMessage), B_OK);
	handled.Wait();

	EXPECT_EQ(what, (uint32)'expl');
	EXPECT_EQ(invoker.Command(), (uint32)'scnd');
	QuitFromHere(looper);
}

TEST(Invoker, WithoutMessageOrTargetItSaysWhy)
{
	struct Case {
		bool withMessage;
		bool withHandler; // a handler that belongs to no looper
		status_t status;
	};
	const Case cases[] = {
		{false, false, B_BAD_VALUE},
		{true, false, B_BAD_HANDLER},
		{true, true, B_BAD_HANDLER},
	};
	for (const Case& c : cases) {
		CountingHandler loose;
		BInvoker invoker(
			c.withMessage ? new BMessage(kPing) : nullptr, c.withHandler ? &loose : nullptr);
		EXPECT_EQ(invoker.Invoke(), c.status);
	}
}

} // namespace
