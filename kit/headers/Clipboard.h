// SPDX-License-Identifier: MIT
#ifndef _CLIPBOARD_H
#define _CLIPBOARD_H

#include <SupportDefs.h>

class BMessage;

namespace kit {
struct ClipboardState;
} // namespace kit

// A clipboard: lock it, read or change Data(), Commit (or Revert) what
// changed, unlock. Text is "text/plain" as B_MIME_TYPE data, UTF-8 without a
// terminating zero. be_clipboard, the system clipboard, is the desktop's:
// what a program commits pastes into other programs, and Lock fetches what
// another program has put there.
class BClipboard {
public:
	BClipboard(const char* name, bool transient = false);
	virtual ~BClipboard();

	const char* Name() const;

	// Counts the commits to this clipboard, from this program (Local) or from
	// anyone the program has learnt of, other programs on the desktop among
	// them (System).
	uint32 LocalCount() const;
	uint32 SystemCount() const;

	bool Lock();
	void Unlock();
	bool IsLocked() const;

	// While locked: Clear empties Data(); Commit makes it the clipboard's;
	// Revert puts back what the clipboard held.
	status_t Clear();
	status_t Commit();
	status_t Commit(bool failIfChanged);
	status_t Revert();

	// The clipboard's data while locked, null otherwise.
	BMessage* Data() const;

private:
	BClipboard(const BClipboard&);
	BClipboard& operator=(const BClipboard&);

	kit::ClipboardState* fState;
};

extern BClipboard* be_clipboard;

#endif
