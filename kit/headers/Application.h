// SPDX-License-Identifier: MIT
// BApplication: the process's one application object and its message loop,
// which runs on the thread that calls Run() (normally main's).
#ifndef _APPLICATION_H
#define _APPLICATION_H

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Looper.h>

#include <atomic>
#include <memory>
#include <string>

namespace kit {
class WindowRegistry;
} // namespace kit

class BApplication : public BLooper {
public:
	// The signature must be "application/" followed by a non-empty subtype
	// of letters, digits and !#$&.+-^_ , 255 characters in all at most.
	// Otherwise this constructor says so on standard error and exits the
	// process with status 1; the one with an error result stores
	// B_BAD_VALUE there instead. A second application object in one process
	// is always refused with a message and exit status 1.
	BApplication(const char* signature);
	BApplication(const char* signature, status_t* error);
	// Quits the windows still open without asking them and waits until they
	// are gone.
	virtual ~BApplication();

	status_t InitCheck() const;
	const char* Signature() const;

	// Runs the loop on the calling thread until a quit is accepted and
	// returns that thread's id. ReadyToRun() comes first.
	virtual thread_id Run();
	// Ends Run() after the current message; the object is not deleted.
	virtual void Quit();
	// Asks every window still open, once each, and quits those that agree;
	// false as soon as one refuses. A window that is quitting already is
	// neither asked nor touched.
	virtual bool QuitRequested();
	virtual void ReadyToRun();
	virtual void MessageReceived(BMessage* message);
	virtual void DispatchMessage(BMessage* message, BHandler* handler);

	bool IsLaunching() const; // true until ReadyToRun() has returned
	int32 CountWindows() const;

	// The kit's own, not application API: each window registers itself when
	// it is constructed and unregisters in its destructor.
	void RegisterWindow(BLooper* window);
	void UnregisterWindow(BLooper* window);

private:
	void _Init(const char* signature, status_t* error);
	bool _QuitWindows(bool ask);

	std::string fSignature;
	status_t fInitStatus;
	std::atomic<bool> fLaunching;
	std::unique_ptr<kit::WindowRegistry> fWindows;
};

extern BApplication* be_app;

#endif
