// SPDX-License-Identifier: MIT
// The fields of a BMessage, and the checks that keep every stored value
// readable by the typed Find methods and by PrintToStream.
#ifndef KIT_APP_MESSAGE_FIELDS_H
#define KIT_APP_MESSAGE_FIELDS_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace kit {

struct MessageField {
	std::string name;
	type_code type = 0;
	bool fixedSize = true;
	std::vector<std::string> values; // raw bytes; strings keep their NUL
};

struct MessageFields {
	std::vector<MessageField> fields; // in adding order

	MessageField* Find(const char* name);
	const MessageField* Find(const char* name) const;
};

// Nested messages are checked recursively; deeper input is refused so that
// hostile data cannot exhaust the stack.
const int kMaxMessageDepth = 64;

// The size every value of a fixed-size type must have, or 0 for types whose
// values may have any size.
size_t FixedSizeOf(type_code type);

// Whether data is a value a message may hold for that type: the right size,
// a NUL-terminated string, a well-formed flattened message.
bool IsValidValue(type_code type, const char* data, size_t size, int depth);

// Parses a flattened message into what/fields without touching anything on
// failure. size bounds every read.
status_t ParseFlattened(
	const char* buffer, size_t size, int depth, uint32* what, MessageFields* fields);

} // namespace kit

#endif
