// SPDX-License-Identifier: MIT
// A window's keyboard shortcuts: a key with modifiers, and the message it
// sends to its target. BWindow's take Command; an alert's button keys take
// none.
#ifndef KIT_INTERFACE_SHORTCUTS_H
#define KIT_INTERFACE_SHORTCUTS_H

#include <Message.h>

#include <memory>
#include <vector>

class BHandler;

namespace kit {

class Shortcuts {
public:
	// A null target is the application, looked up when the key comes.
	void Add(uint32 key, uint32 modifiers, BMessage* message, BHandler* target);
	void Remove(uint32 key, uint32 modifiers);
	// The shortcut's message to its target if the key down (its bytes and
	// modifiers) is one; false when it is none.
	bool Fire(const char* bytes, uint32 modifiers) const;

private:
	struct Entry {
		uint32 key;
		uint32 modifiers;
		std::unique_ptr<BMessage> message;
		BHandler* target;
	};
	const Entry* Find(uint32 key, uint32 modifiers) const;

	std::vector<Entry> fEntries;
};

} // namespace kit

#endif
