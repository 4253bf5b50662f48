// SPDX-License-Identifier: MIT
#include "interface/Shortcuts.h"

#include <Application.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Looper.h>

#include <algorithm>

namespace kit {

namespace {

// What tells shortcuts apart: the left and right variants of a modifier,
// and the locks, do not.
const uint32 kDistinct = B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY;

// Letters are one key whatever the shift: Command+W is Command+Shift+W's key.
uint32 Folded(uint32 key)
{
	return key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key;
}

} // namespace

void Shortcuts::Add(uint32 key, uint32 modifiers, BMessage* message, BHandler* target)
{
	Remove(key, modifiers);
	if (message == nullptr)
		return;
	fEntries.push_back(
		{Folded(key), modifiers & kDistinct, std::unique_ptr<BMessage>(message), target});
}

void Shortcuts::Remove(uint32 key, uint32 modifiers)
{
	const uint32 folded = Folded(key);
	const uint32 distinct = modifiers & kDistinct;
	fEntries.erase(
		std::remove_if(fEntries.begin(), fEntries.end(),
			[&](const Entry& entry) { return entry.key == folded && entry.modifiers == distinct; }),
		fEntries.end());
}

const Shortcuts::Entry* Shortcuts::Find(uint32 key, uint32 modifiers) const
{
	for (const Entry& entry : fEntries) {
		if (entry.key == key && entry.modifiers == modifiers)
			return &entry;
	}
	return nullptr;
}

bool Shortcuts::Fire(const char* bytes, uint32 modifiers) const
{
	if (bytes == nullptr || bytes[0] == '\0' || bytes[1] != '\0')
		return false;
	const uint32 key = Folded((unsigned char)bytes[0]);
	const uint32 distinct = modifiers & kDistinct;
	const Entry* entry = Find(key, distinct);
	// Ctrl does what Command does, as desktop users expect, unless a
	// shortcut of its own takes it.
	if (entry == nullptr && (distinct & B_CONTROL_KEY) != 0 && (distinct & B_COMMAND_KEY) == 0)
		entry = Find(key, (distinct & ~B_CONTROL_KEY) | B_COMMAND_KEY);
	if (entry == nullptr)
		return false;
	BHandler* target = entry->target != nullptr ? entry->target : be_app;
	BLooper* looper = target != nullptr ? target->Looper() : nullptr;
	if (looper == nullptr)
		return false;
	looper->PostMessage(entry->message.get(), target);
	return true;
}

} // namespace kit
