// SPDX-License-Identifier: MIT
// The compositor's selection, through wl_data_device: after a copy the
// program offers its text as a wl_data_source and writes it to whoever asks;
// a paste receives the current selection offer's text through a pipe. On the
// server thread, like everything Wayland.
#ifndef KIT_SERVER_WAYLAND_CLIPBOARD_H
#define KIT_SERVER_WAYLAND_CLIPBOARD_H

#include <SupportDefs.h>

#include "server/Backend.h"

#include <string>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_data_device_manager;
struct wl_data_device;
struct wl_data_offer;
struct wl_data_source;
struct wl_surface;

namespace kit {
namespace wayland {

class Clipboard {
public:
	// Destroys what it made, before the display goes.
	void Close();

	// The registry's wl_data_device_manager.
	void Bind(wl_registry* registry, uint32 name, uint32 version);
	// Once the seat and the manager are both there.
	void Start(wl_display* display, wl_seat* seat);
	// The serial of the user's latest key or button press: a selection is
	// only taken in answer to one.
	void NoteInput(uint32 serial) { fSerial = serial; }

	void Own(const std::string& text);
	void Request(ClipboardReply reply);

	struct Offer {
		wl_data_offer* offer;
		std::vector<std::string> types;
	};

private:
	static void DataOffer(void* data, wl_data_device* device, wl_data_offer* offer);
	static void Selection(void* data, wl_data_device* device, wl_data_offer* offer);
	static void Enter(
		void*, wl_data_device*, uint32, wl_surface*, int32, int32, wl_data_offer* offer);
	static void Leave(void* data, wl_data_device* device);
	static void Motion(void*, wl_data_device*, uint32, int32, int32) {}
	static void Drop(void*, wl_data_device*) {}
	static void OfferType(void* data, wl_data_offer* offer, const char* type);
	static void OfferActions(void*, wl_data_offer*, uint32) {}
	static void OfferAction(void*, wl_data_offer*, uint32) {}
	static void Send(void* data, wl_data_source* source, const char* type, int32 fd);
	static void Cancelled(void* data, wl_data_source* source);
	static void Target(void*, wl_data_source*, const char*) {}
	static void Dropped(void*, wl_data_source*) {}
	static void Finished(void*, wl_data_source*) {}
	static void Action(void*, wl_data_source*, uint32) {}

	Offer* FindOffer(wl_data_offer* offer);
	void DropOffer(wl_data_offer* offer);

	wl_display* fDisplay = nullptr;
	wl_data_device_manager* fManager = nullptr;
	wl_data_device* fDevice = nullptr;
	wl_data_source* fSource = nullptr; // while the program holds the selection
	std::string fText;
	std::vector<Offer> fOffers; // announced, with the types they came with
	wl_data_offer* fSelection = nullptr;
	wl_data_offer* fDragged = nullptr;
	uint32 fSerial = 0;
};

} // namespace wayland
} // namespace kit

#endif
