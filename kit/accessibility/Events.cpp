// SPDX-License-Identifier: MIT
// org.a11y.atspi.Event.*: what listeners are told of a change, as AT-SPI2's
// signals carry it (detail, two numbers, a value, no properties).
#include "accessibility/Service.h"

#include <cerrno>

namespace kit {
namespace accessibility {

namespace {

int AppendValue(sd_bus_message* signal, const std::string& uniqueName, const Event& event)
{
	switch (event.value) {
		case Event::kNoValue:
		case Event::kIntValue:
			return sd_bus_message_append(signal, "v", "i", 0);
		case Event::kStringValue:
			return sd_bus_message_append(signal, "v", "s", event.text.c_str());
		case Event::kReferenceValue:
			return sd_bus_message_append(
				signal, "v", "(so)", uniqueName.c_str(), event.text.c_str());
	}
	return -EINVAL;
}

} // namespace

int SendEvent(sd_bus* bus, const std::string& uniqueName, const Event& event)
{
	const std::string interface = std::string("org.a11y.atspi.Event.") + event.interface;
	sd_bus_message* signal = nullptr;
	int r = sd_bus_message_new_signal(
		bus, &signal, event.path.c_str(), interface.c_str(), event.member);
	if (r >= 0)
		r = sd_bus_message_append(
			signal, "sii", event.detail.c_str(), event.detail1, event.detail2);
	if (r >= 0)
		r = AppendValue(signal, uniqueName, event);
	if (r >= 0)
		r = sd_bus_message_append(signal, "a{sv}", 0);
	if (r >= 0)
		r = sd_bus_send(bus, signal, nullptr);
	sd_bus_message_unref(signal);
	return r;
}

} // namespace accessibility
} // namespace kit
