// SPDX-License-Identifier: MIT
// The virtual screen: windows live in memory only. The server's records are
// the screen's state, so this backend keeps little: which shown window has
// the focus (it plays the window manager, with the other programs of its
// automation directory: SharedFocus) and an eventfd to wake the server.
// Screens are composed only when someone asks for a screenshot.
#include "server/Backend.h"
#include "server/Compositor.h"
#include "server/headless/SharedFocus.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace kit {

namespace {

const BRect kScreen(0, 0, 1023, 767);

class HeadlessBackend : public Backend {
public:
	const char* Name() const override { return "headless"; }

	~HeadlessBackend() override
	{
		if (fWake >= 0)
			close(fWake);
	}

	bool Open(BackendHost* host, float scale, std::string* error) override
	{
		fHost = host;
		fScale = scale > 0 ? scale : 1;
		fWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
		if (fWake < 0) {
			*error = "no eventfd for the virtual screen";
			return false;
		}
		const char* directory = std::getenv("KIT_AUTOMATION");
		fFocus = std::make_unique<SharedFocus>(directory != nullptr ? directory : "");
		return true;
	}

	void Close() override { fFocus.reset(); }
	float Scale() const override { return fScale; }
	BRect ScreenFrame() const override { return kScreen; }

	void WaitEvents(int timeoutMs) override
	{
		pollfd fds[2] = {{fWake, POLLIN, 0}, {fFocus->Fd(), POLLIN, 0}};
		while (poll(fds, fds[1].fd >= 0 ? 2 : 1, timeoutMs) < 0 && errno == EINTR) {
		}
		if (fds[0].revents != 0) {
			uint64_t count;
			ssize_t got = read(fWake, &count, sizeof count);
			(void)got;
		}
		if (fds[1].fd >= 0 && fds[1].revents != 0) {
			fFocus->Drain();
			Refocus();
		}
	}

	void Wakeup() override
	{
		const uint64_t one = 1;
		ssize_t written = write(fWake, &one, sizeof one);
		(void)written;
	}

	void CreateWindow(int32 id, const WindowSpec& spec) override
	{
		if (spec.policy.popup)
			fMenus.push_back(id);
	}

	void DestroyWindow(int32 id) override
	{
		fMenus.erase(std::remove(fMenus.begin(), fMenus.end(), id), fMenus.end());
		Forget(id);
		if (fFocused == id)
			fFocused = 0;
		Refocus();
	}

	// A menu shows above the window it opens from, which keeps the focus.
	void ShowWindow(int32 id) override
	{
		if (std::find(fMenus.begin(), fMenus.end(), id) == fMenus.end())
			FocusLast(id);
	}

	void HideWindow(int32 id) override
	{
		Forget(id);
		Refocus();
	}

	void ActivateWindow(int32 id) override
	{
		if (std::find(fShown.begin(), fShown.end(), id) != fShown.end())
			FocusLast(id);
	}

	void SetTitle(int32, const std::string&) override {}
	void SetFrame(int32, BRect) override {}

	void UserResize(int32 id, float width, float height) override
	{
		InputEvent event;
		event.kind = InputEvent::kResized;
		event.width = width;
		event.height = height;
		fHost->HostEvent(id, event);
	}

	void UserMove(int32 id, BPoint leftTop) override
	{
		InputEvent event;
		event.kind = InputEvent::kMoved;
		event.position = leftTop;
		fHost->HostEvent(id, event);
	}

	void Present(int32, std::shared_ptr<const Frame>) override {}

	Frame ComposeScreen(const std::vector<SceneWindow>& scene) const override
	{
		return kit::ComposeScreen(kScreen, fScale, scene, true);
	}

private:
	void Forget(int32 id)
	{
		fShown.erase(std::remove(fShown.begin(), fShown.end(), id), fShown.end());
	}

	void FocusLast(int32 id)
	{
		Forget(id);
		fShown.push_back(id);
		fFocus->Claim();
		Refocus();
	}

	// The window shown or activated last has the focus, as under a
	// click-to-focus window manager, while no other program's window has
	// taken it since.
	void Refocus()
	{
		if (fShown.empty())
			fFocus->Release();
		const int32 next = fShown.empty() || !fFocus->Front() ? 0 : fShown.back();
		if (next == fFocused)
			return;
		const int32 previous = fFocused;
		fFocused = next;
		if (previous != 0)
			SendActivated(previous, false);
		if (next != 0)
			SendActivated(next, true);
	}

	void SendActivated(int32 id, bool active)
	{
		InputEvent event;
		event.kind = InputEvent::kActivated;
		event.active = active;
		fHost->HostEvent(id, event);
	}

	BackendHost* fHost = nullptr;
	float fScale = 1;
	std::vector<int32> fShown; // focus order, the focused window last
	std::vector<int32> fMenus; // menu windows: never focused
	int32 fFocused = 0;

	std::unique_ptr<SharedFocus> fFocus;
	int fWake = -1;
};

} // namespace

std::unique_ptr<Backend> MakeHeadlessBackend(std::string*)
{
	return std::make_unique<HeadlessBackend>();
}

} // namespace kit
