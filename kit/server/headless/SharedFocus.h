// SPDX-License-Identifier: MIT
// The keyboard focus of one virtual desktop that several programs' virtual
// screens make up: those driven from one automation directory, as a tour
// lays the boot manager's screen over the launcher's. A file there lists
// the programs that have shown a window, the one with the focus last; the
// others hear of a change through inotify. Without a directory, the
// program's screen is a desktop of its own and always has the focus.
#ifndef KIT_SERVER_HEADLESS_SHARED_FOCUS_H
#define KIT_SERVER_HEADLESS_SHARED_FOCUS_H

#include <string>

namespace kit {

class SharedFocus {
public:
	explicit SharedFocus(std::string directory);
	~SharedFocus();
	SharedFocus(const SharedFocus&) = delete;
	SharedFocus& operator=(const SharedFocus&) = delete;

	// Readable when another program may have taken or given back the
	// focus; -1 before the first Claim, or without a directory.
	int Fd() const { return fWatch; }
	void Drain();
	// One of this program's windows took the focus.
	void Claim();
	// This program has no window left to focus.
	void Release();
	// Whether this program has the desktop's focus.
	bool Front() const;

private:
	bool Watch();
	std::string fFile;
	int fWatch = -1;
	bool fListed = false;
};

} // namespace kit

#endif
