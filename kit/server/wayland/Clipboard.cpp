// SPDX-License-Identifier: MIT
#include "server/wayland/Clipboard.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace kit {
namespace wayland {

namespace {

// What the program's text is offered as, the first the one it asks for.
const char* const kTypes[] = {
	"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT", "STRING"};
// A reader or a writer that keeps the other end waiting longer than this
// is given up on: the server thread has other windows to serve.
constexpr int kPatienceMs = 2000;

// Writes everything or gives up; a reader that went away is no signal's
// business (SIGPIPE is held back on this thread while writing).
void WriteAll(int fd, const std::string& text)
{
	// Writing to a pipe whose reader has closed raises SIGPIPE, which by default ends the process.
	// While it is blocked here the signal stays pending and write() fails with EPIPE, which ends
	// the loop.
	sigset_t pipe, old;
	sigemptyset(&pipe);
	sigaddset(&pipe, SIGPIPE);
	pthread_sigmask(SIG_BLOCK, &pipe, &old);
	// Non-blocking, so a full pipe gives EAGAIN and the wait moves to poll(), where it has a
	// limit.
	fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
	size_t sent = 0;
	while (sent < text.size()) {
		ssize_t n = write(fd, text.data() + sent, text.size() - sent);
		if (n > 0) {
			sent += size_t(n);
			continue;
		}
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0 && errno == EAGAIN) {
			// The patience starts afresh at each full pipe, so a slow reader that keeps draining
			// gets the whole text. With a 65536-byte pipe, a text of 100000 bytes fills it first
			// and waits here for room for the rest.
			pollfd out = {fd, POLLOUT, 0};
			if (poll(&out, 1, kPatienceMs) > 0)
				continue;
		}
		break;
	}
	const timespec none = {0, 0};
	// A SIGPIPE still pending would be delivered as soon as the old mask returns, so it is
	// consumed first. The zero timeout makes this return at once when there is none.
	while (sigtimedwait(&pipe, nullptr, &none) > 0) {
	}
	pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

} // namespace

void Clipboard::Close()
{
	// The list owns the offers; fSelection and fDragged merely point at entries in it, so they are
	// cleared and not destroyed again. The manager goes last, after the objects made through it.
	for (Offer& offer : fOffers)
		wl_data_offer_destroy(offer.offer);
	fOffers.clear();
	fSelection = fDragged = nullptr;
	if (fSource != nullptr)
		wl_data_source_destroy(fSource);
	fSource = nullptr;
	if (fDevice != nullptr)
		wl_data_device_destroy(fDevice);
	fDevice = nullptr;
	if (fManager != nullptr)
		wl_data_device_manager_destroy(fManager);
	fManager = nullptr;
}

void Clipboard::Bind(wl_registry* registry, uint32 name, uint32 version)
{
	if (fManager != nullptr)
		return;
	// The listeners here fill in the events up to version 3, so a compositor announcing 4 is bound
	// at 3, and one announcing 2 at 2.
	fManager = static_cast<wl_data_device_manager*>(wl_registry_bind(
		registry, name, &wl_data_device_manager_interface, std::min<uint32>(version, 3)));
}

void Clipboard::Start(wl_display* display, wl_seat* seat)
{
	fDisplay = display;
	// Calling this before both the manager and the seat are there does no harm; a later call
	// completes the setup.
	if (fDevice != nullptr || fManager == nullptr || seat == nullptr)
		return;
	fDevice = wl_data_device_manager_get_data_device(fManager, seat);
	// Static because libwayland keeps the pointer to the table, not a copy.
	static const wl_data_device_listener listener = {&Clipboard::DataOffer, &Clipboard::Enter,
		&Clipboard::Leave, &Clipboard::Motion, &Clipboard::Drop, &Clipboard::Selection};
	wl_data_device_add_listener(fDevice, &listener, this);
}

void Clipboard::Own(const std::string& text)
{
	if (fDevice == nullptr)
		return;
	// Replacing our own selection: the old source goes first, so none of its events can arrive
	// once fText holds the new text.
	if (fSource != nullptr)
		wl_data_source_destroy(fSource);
	fText = text;
	fSource = wl_data_device_manager_create_data_source(fManager);
	static const wl_data_source_listener listener = {&Clipboard::Target, &Clipboard::Send,
		&Clipboard::Cancelled, &Clipboard::Dropped, &Clipboard::Finished, &Clipboard::Action};
	wl_data_source_add_listener(fSource, &listener, this);
	for (const char* type : kTypes)
		wl_data_source_offer(fSource, type);
	wl_data_device_set_selection(fDevice, fSource, fSerial);
}

// Answers before returning, once on each path, and holds up the calling thread for about
// kPatienceMs at most.
void Clipboard::Request(ClipboardReply reply)
{
	// Our own text can't be read through the pipe: Send runs when this thread dispatches events,
	// and it would be waiting in the loop below.
	if (fSource != nullptr || fDevice == nullptr) {
		reply(ClipboardAnswer::kOurs, {});
		return;
	}
	Offer* offer = FindOffer(fSelection);
	const char* type = nullptr;
	// The order of kTypes decides, not the owner's: an offer listing STRING and then text/plain is
	// asked for text/plain.
	for (const char* wanted : kTypes) {
		if (offer != nullptr
			&& std::find(offer->types.begin(), offer->types.end(), wanted) != offer->types.end()) {
			type = wanted;
			break;
		}
	}
	int fds[2];
	if (type == nullptr || pipe2(fds, O_CLOEXEC) != 0) {
		reply(ClipboardAnswer::kNone, {});
		return;
	}
	wl_data_offer_receive(offer->offer, type, fds[1]);
	// libwayland sends a duplicate of the descriptor. Were our write end left open, read() would
	// never report the end of the text.
	close(fds[1]);
	// The request may still sit in the client's buffer, and nothing else sends it while this
	// thread waits.
	wl_display_flush(fDisplay);
	// The owner writes through the compositor and closes its end when done.
	std::string text;
	char buffer[65536];
	// One deadline for the whole transfer, unlike in WriteAll: after 1500 ms of reading, the next
	// poll() waits 500 ms at most.
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
	bool whole = false;
	for (;;) {
		const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
			deadline - std::chrono::steady_clock::now())
							  .count();
		pollfd in = {fds[0], POLLIN, 0};
		if (left <= 0 || poll(&in, 1, int(left)) <= 0)
			break;
		ssize_t n = read(fds[0], buffer, sizeof buffer);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0) {
			// End of file alone counts as success; after a timeout or an error the part already
			// read is discarded. An owner that closes without writing gives kText with an empty
			// string.
			whole = n == 0;
			break;
		}
		text.append(buffer, size_t(n));
	}
	close(fds[0]);
	reply(whole ? ClipboardAnswer::kText : ClipboardAnswer::kNone, whole ? text : std::string());
}

// The result points into fOffers, so it holds until an offer is added or removed.
Clipboard::Offer* Clipboard::FindOffer(wl_data_offer* offer)
{
	for (Offer& known : fOffers) {
		if (known.offer == offer)
			return &known;
	}
	return nullptr;
}

void Clipboard::DropOffer(wl_data_offer* offer)
{
	if (offer == nullptr)
		return;
	auto it = std::find_if(
		fOffers.begin(), fOffers.end(), [&](const Offer& known) { return known.offer == offer; });
	// An offer no longer listed has been destroyed already; stopping here keeps it from being
	// destroyed twice.
	if (it == fOffers.end())
		return;
	wl_data_offer_destroy(offer);
	fOffers.erase(it);
}

void Clipboard::DataOffer(void* data, wl_data_device*, wl_data_offer* offer)
{
	Clipboard* self = static_cast<Clipboard*>(data);
	// Listed before its role is known: its types arrive next through OfferType, then Selection or
	// Enter names it.
	self->fOffers.push_back({offer, {}});
	static const wl_data_offer_listener listener = {
		&Clipboard::OfferType, &Clipboard::OfferActions, &Clipboard::OfferAction};
	wl_data_offer_add_listener(offer, &listener, self);
}

void Clipboard::OfferType(void* data, wl_data_offer* offer, const char* type)
{
	if (Offer* known = static_cast<Clipboard*>(data)->FindOffer(offer))
		known->types.push_back(type);
}

// The offer before is dead from now on.
void Clipboard::Selection(void* data, wl_data_device*, wl_data_offer* offer)
{
	Clipboard* self = static_cast<Clipboard*>(data);
	// The same offer announced again must survive. A null offer means an empty selection, which
	// Request answers with kNone.
	if (self->fSelection != offer)
		self->DropOffer(self->fSelection);
	self->fSelection = offer;
}

// Dragged offers are not taken: dropping text is not offered yet.
void Clipboard::Enter(
	void* data, wl_data_device*, uint32, wl_surface*, int32, int32, wl_data_offer* offer)
{
	Clipboard* self = static_cast<Clipboard*>(data);
	// The dragged offer is remembered so that Leave or the next Enter can destroy it.
	self->DropOffer(self->fDragged);
	self->fDragged = offer;
}

void Clipboard::Leave(void* data, wl_data_device*)
{
	Clipboard* self = static_cast<Clipboard*>(data);
	self->DropOffer(self->fDragged);
	self->fDragged = nullptr;
}

void Clipboard::Send(void* data, wl_data_source*, const char*, int32 fd)
{
	// The type asked for is ignored, as each one in kTypes gets the same bytes. Closing the
	// descriptor then tells the reader that the text is over.
	WriteAll(fd, static_cast<Clipboard*>(data)->fText);
	close(fd);
}

// Another client took the selection.
void Clipboard::Cancelled(void* data, wl_data_source* source)
{
	Clipboard* self = static_cast<Clipboard*>(data);
	wl_data_source_destroy(source);
	// fText is cleared just for the current source; with fSource null, Request turns to the
	// compositor's offer again.
	if (self->fSource == source) {
		self->fSource = nullptr;
		self->fText.clear();
	}
}

} // namespace wayland
} // namespace kit
