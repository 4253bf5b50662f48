// SPDX-License-Identifier: MIT
// org.a11y.atspi.Component: where an object's pixels are, and which object
// is under a point. Moving, sizing and focusing from outside are refused.
#include "accessibility/Service.h"

namespace kit {
namespace accessibility {

// Reads the type as the next unread argument, so a caller must first consume whatever comes before
// it in the signature. Returns 0 with a type from 0 to 2, or a negative error that the handler
// passes straight back.
int ReadCoordType(sd_bus_message* call, uint32_t* coordType, sd_bus_error* error)
{
	if (int r = sd_bus_message_read(call, "u", coordType); r < 0)
		return r;
	// The value is unsigned, so this one upper bound covers the whole range.
	if (*coordType > kCoordParent)
		return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS,
			"coordinate type %u is none of screen (0), window (1), parent (2)", *coordType);
	return 0;
}

// Outside the unnamed namespace, like the position and size handlers below, because the Image
// table lists them too.
int ReplyExtents(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	const Service* service = Service::Of(userdata);
	Object object;
	if (int r = service->ResolveCall(m, &object, error); r < 0)
		return r;
	uint32_t coordType = 0;
	if (int r = ReadCoordType(m, &coordType, error); r < 0)
		return r;
	const PixelRect e = Extents(service->snapshot, object, coordType);
	// The four numbers go out as one struct; the position and size handlers send two loose
	// integers, as their table signatures say.
	return sd_bus_reply_method_return(m, "(iiii)", e.x, e.y, e.width, e.height);
}

int ReplyPosition(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	const Service* service = Service::Of(userdata);
	Object object;
	if (int r = service->ResolveCall(m, &object, error); r < 0)
		return r;
	uint32_t coordType = 0;
	if (int r = ReadCoordType(m, &coordType, error); r < 0)
		return r;
	const PixelRect e = Extents(service->snapshot, object, coordType);
	return sd_bus_reply_method_return(m, "ii", e.x, e.y);
}

int ReplySize(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	const Service* service = Service::Of(userdata);
	Object object;
	if (int r = service->ResolveCall(m, &object, error); r < 0)
		return r;
	// The call carries no coordinate type. Extents needs one, so screen is passed, and just the
	// width and height are used.
	const PixelRect e = Extents(service->snapshot, object, kCoordScreen);
	return sd_bus_reply_method_return(m, "ii", e.width, e.height);
}

namespace {

// A point and the coordinates it is in; parent coordinates are the
// object's own.
int ReadPoint(sd_bus_message* m, int32_t* x, int32_t* y, uint32_t* coordType, sd_bus_error* error)
{
	// The order of the reads follows the "iiu" signature: the point first, then its type.
	if (int r = sd_bus_message_read(m, "ii", x, y); r < 0)
		return r;
	return ReadCoordType(m, coordType, error);
}

int Contains(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	const Service* service = Service::Of(userdata);
	Object object;
	if (int r = service->ResolveCall(m, &object, error); r < 0)
		return r;
	int32_t x = 0, y = 0;
	uint32_t coordType = 0;
	if (int r = ReadPoint(m, &x, &y, &coordType, error); r < 0)
		return r;
	// For parent coordinates the point counts from the object's own left-top, while Extents would
	// measure from the parent. So the screen rectangle is taken and the point moved onto it: with
	// the object at (100, 50), the point (5, 5) becomes (105, 55).
	const PixelRect e =
		Extents(service->snapshot, object, coordType == kCoordParent ? kCoordScreen : coordType);
	if (coordType == kCoordParent) {
		x += e.x;
		y += e.y;
	}
	// The right and bottom edges are outside: an object 20 wide at x 100 holds 100 to 119. An
	// empty rectangle holds no point.
	const bool inside = x >= e.x && y >= e.y && x < e.x + e.width && y < e.y + e.height;
	return sd_bus_reply_method_return(m, "b", inside);
}

int GetAccessibleAtPoint(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	const Service* service = Service::Of(userdata);
	Object object;
	if (int r = service->ResolveCall(m, &object, error); r < 0)
		return r;
	int32_t x = 0, y = 0;
	uint32_t coordType = 0;
	if (int r = ReadPoint(m, &x, &y, &coordType, error); r < 0)
		return r;
	// The point goes on unshifted, since ObjectAt converts parent coordinates itself. A point on
	// no descendant gives an empty Object.
	return service->ReplyReference(m, ObjectAt(service->snapshot, object, x, y, coordType));
}

int GetLayer(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	Object object;
	if (int r = Service::Of(userdata)->ResolveCall(m, &object, error); r < 0)
		return r;
	// AT-SPI2's layers: widget 3, window 7.
	return sd_bus_reply_method_return(m, "u", object.kind == Object::kWindowObject ? 7 : 3);
}

int GetMDIZOrder(sd_bus_message* m, void*, sd_bus_error*)
{
	return sd_bus_reply_method_return(m, "n", int16_t(-1));
}

// The value must be written 1.0: "d" takes a double from the variable arguments, and an integer
// there would be misread.
int GetAlpha(sd_bus_message* m, void*, sd_bus_error*)
{
	return sd_bus_reply_method_return(m, "d", 1.0);
}

// sd-bus checks a call against these signatures before running its handler, so the reads in a
// handler and its row must change together.
const sd_bus_vtable kTable[] = {
	SD_BUS_VTABLE_START(0),
	SD_BUS_METHOD("Contains", "iiu", "b", Contains, kCall),
	SD_BUS_METHOD("GetAccessibleAtPoint", "iiu", "(so)", GetAccessibleAtPoint, kCall),
	SD_BUS_METHOD("GetExtents", "u", "(iiii)", ReplyExtents, kCall),
	SD_BUS_METHOD("GetPosition", "u", "ii", ReplyPosition, kCall),
	SD_BUS_METHOD("GetSize", "", "ii", ReplySize, kCall),
	SD_BUS_METHOD("GetLayer", "", "u", GetLayer, kCall),
	SD_BUS_METHOD("GetMDIZOrder", "", "n", GetMDIZOrder, kCall),
	SD_BUS_METHOD("GetAlpha", "", "d", GetAlpha, kCall),
	SD_BUS_METHOD("GrabFocus", "", "b", RefuseChange, kCall),
	SD_BUS_METHOD("SetExtents", "iiiiu", "b", RefuseChange, kCall),
	SD_BUS_METHOD("SetPosition", "iiu", "b", RefuseChange, kCall),
	SD_BUS_METHOD("SetSize", "ii", "b", RefuseChange, kCall),
	SD_BUS_METHOD("ScrollTo", "u", "b", RefuseChange, kCall),
	SD_BUS_METHOD("ScrollToPoint", "uii", "b", RefuseChange, kCall),
	SD_BUS_VTABLE_END,
};

} // namespace

const sd_bus_vtable* ComponentTable()
{
	// sd-bus keeps the pointer and copies nothing, so the table has to be static.
	return kTable;
}

} // namespace accessibility
} // namespace kit
