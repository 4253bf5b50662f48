// SPDX-License-Identifier: MIT
#include "interface/WindowPolicy.h"

namespace kit {

namespace {

// Floating and untyped windows share the titled decoration; for a floating one only the level that
// PolicyFor picks differs. Any value not listed also ends up titled, and kMenuWindowType never
// gets here because PolicyFor returns before the call.
Decoration DecorationOf(window_type type)
{
	switch (type) {
		case B_MODAL_WINDOW:
			return Decoration::kModal;
		case B_BORDERED_WINDOW:
			return Decoration::kBordered;
		case B_DOCUMENT_WINDOW:
			return Decoration::kDocument;
		case B_UNTYPED_WINDOW:
		case B_TITLED_WINDOW:
		case B_FLOATING_WINDOW:
			break;
	}
	return Decoration::kTitled;
}

} // namespace

WindowPolicy PolicyFor(window_type type, uint32 flags)
{
	WindowPolicy policy;
	// Menu windows are settled first and leave early, so their flags have no effect on the result.
	if (type == kMenuWindowType) {
		policy.popup = true;
		policy.decoration = Decoration::kNone;
		policy.level = WindowLevel::kMenu;
		policy.closable = false;
		policy.movable = false;
		policy.zoomable = false;
		policy.minimizable = false;
		policy.resizableH = false;
		policy.resizableV = false;
		return policy;
	}
	policy.modal = type == B_MODAL_WINDOW;
	policy.decoration = DecorationOf(type);
	policy.level = policy.modal		? WindowLevel::kModal
		: type == B_FLOATING_WINDOW ? WindowLevel::kFloating
									: WindowLevel::kNormal;
	policy.closable = (flags & B_NOT_CLOSABLE) == 0;
	policy.movable = (flags & B_NOT_MOVABLE) == 0;
	policy.zoomable = (flags & B_NOT_ZOOMABLE) == 0;
	policy.minimizable = (flags & B_NOT_MINIMIZABLE) == 0;
	// A modal alert keeps the size its text gave it.
	const bool fixed = policy.modal || (flags & B_NOT_RESIZABLE) != 0;
	// Either axis can be locked alone: B_NOT_H_RESIZABLE by itself gives resizableH false and
	// resizableV true, while fixed turns both off.
	policy.resizableH = !fixed && (flags & B_NOT_H_RESIZABLE) == 0;
	policy.resizableV = !fixed && (flags & B_NOT_V_RESIZABLE) == 0;
	return policy;
}

} // namespace kit
