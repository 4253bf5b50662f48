// SPDX-License-Identifier: MIT
// The flattened form of a BMessage, all integers little-endian:
//
//   "TVKM"  uint32 totalSize  uint32 what  uint32 fieldCount
//   per field:  uint32 type  uint8 flags (1: fixed size)
//               uint32 nameLength  name bytes (no NUL)
//               uint32 valueCount  per value: uint32 size  bytes
//
// Reading never trusts a length: each one is checked against what is left,
// and every value must be one the typed accessors can read back.
#include <Message.h>

#include "app/MessageFields.h"

#include <cstring>
#include <string>

using kit::MessageField;
using kit::MessageFields;

namespace {

// Turns a message into one block of bytes and back. Flatten walks the fields with a Writer that
// checks no bounds, so FlattenedSize has to add up exactly the bytes that get written. In the
// other direction, Unflatten calls ParseFlattened, which takes bounded pieces from a Reader and
// builds a separate field list; this replaces the message's own only when the whole block is
// accepted. Nested messages come back to ParseFlattened through IsValidValue, one depth higher
// each time.
const char kMagic[4] = {'T', 'V', 'K', 'M'};
const size_t kHeaderSize = 16;
const uint8 kFixedSizeFlag = 1;

// Has no idea where the buffer ends: the caller must have made sure of enough room first.
class Writer {
public:
	explicit Writer(char* buffer)
		: fCursor(buffer)
	{
	}

	void Bytes(const void* data, size_t size)
	{
		memcpy(fCursor, data, size);
		fCursor += size;
	}
	void Uint8(uint8 value) { *fCursor++ = (char)value; }
	void Uint32(uint32 value)
	{
		// Writes the lowest byte first whatever the machine's byte order: 298 (0x12a) becomes 2a
		// 01 00 00.
		for (int shift = 0; shift < 32; shift += 8)
			Uint8((uint8)(value >> shift));
	}

private:
	char* fCursor;
};

// The two fields move together: fLeft is the number of bytes readable from fCursor on.
class Reader {
public:
	Reader(const char* buffer, size_t size)
		: fCursor(buffer),
		  fLeft(size)
	{
	}

	size_t Left() const { return fLeft; }

	// Lends a pointer into the buffer and copies nothing. When too little is left it fails without
	// moving, and since the other reads go through here, they are bounded as well.
	bool Bytes(size_t size, const char** data)
	{
		if (size > fLeft)
			return false;
		*data = fCursor;
		fCursor += size;
		fLeft -= size;
		return true;
	}
	bool Uint8(uint8* value)
	{
		const char* data;
		if (!Bytes(1, &data))
			return false;
		*value = (uint8)data[0];
		return true;
	}
	bool Uint32(uint32* value)
	{
		const char* data;
		if (!Bytes(4, &data))
			return false;
		*value = 0;
		// The cast to uint8 comes first, since a signed char of 0x80 or more would otherwise
		// spread ones into the higher bytes. 2a 01 00 00 gives 42 + 256 = 298.
		for (int i = 0; i < 4; i++)
			*value |= (uint32)(uint8)data[i] << (8 * i);
		return true;
	}

private:
	const char* fCursor;
	size_t fLeft;
};

size_t FieldSize(const MessageField& field)
{
	// Type, flags, name length and value count take 13 bytes. An int32 field named "count" with
	// one value needs 13 + 5 + 4 + 4 = 26, so a message with just that field takes 42. A change to
	// the layout in Flatten must be made here too.
	size_t size = 4 + 1 + 4 + field.name.size() + 4;
	for (const std::string& value : field.values)
		size += 4 + value.size();
	return size;
}

bool ReadField(Reader& reader, int depth, MessageField* field)
{
	uint32 type;
	uint8 flags;
	uint32 nameLength;
	const char* name;
	if (!reader.Uint32(&type) || !reader.Uint8(&flags) || !reader.Uint32(&nameLength))
		return false;
	if (nameLength == 0 || !reader.Bytes(nameLength, &name))
		return false;
	// Names are looked up as C strings, so one with a NUL inside could not be found again.
	if (memchr(name, '\0', nameLength) != nullptr)
		return false;
	uint32 count;
	// Each value takes at least its size word, which bounds a lying count.
	if (!reader.Uint32(&count) || count == 0 || count > reader.Left() / 4)
		return false;

	field->name.assign(name, nameLength);
	field->type = type;
	field->fixedSize = (flags & kFixedSizeFlag) != 0;
	// Must follow the check on count. With 20 bytes left at most 5 values can follow, so a huge
	// count fails before memory is set aside for it.
	field->values.reserve(count);
	for (uint32 i = 0; i < count; i++) {
		uint32 size;
		const char* data;
		if (!reader.Uint32(&size) || !reader.Bytes(size, &data))
			return false;
		if (!kit::IsValidValue(type, data, size, depth))
			return false;
		// The first value sets the size, the same rule that AddData keeps, so an unflattened field
		// can be added to later.
		if (field->fixedSize && i > 0 && size != field->values[0].size())
			return false;
		field->values.emplace_back(data, size);
	}
	return true;
}

} // namespace

namespace kit {

status_t ParseFlattened(
	const char* buffer, size_t size, int depth, uint32* what, MessageFields* fields)
{
	if (buffer == nullptr || depth > kMaxMessageDepth)
		return B_BAD_VALUE;
	Reader reader(buffer, size);
	const char* magic;
	uint32 totalSize;
	uint32 fieldCount;
	if (!reader.Bytes(sizeof(kMagic), &magic) || memcmp(magic, kMagic, sizeof(kMagic)) != 0)
		return B_BAD_VALUE;
	// The size in the block has to match the size given by the caller, which catches both a
	// cut-off block and extra bytes after it.
	if (!reader.Uint32(&totalSize) || totalSize != size)
		return B_BAD_VALUE;
	if (!reader.Uint32(what) || !reader.Uint32(&fieldCount))
		return B_BAD_VALUE;

	MessageFields parsed;
	for (uint32 i = 0; i < fieldCount; i++) {
		MessageField field;
		if (!ReadField(reader, depth, &field))
			return B_BAD_VALUE;
		// Lookups stop at the first match, so a second field of the same name would be out of
		// reach.
		if (parsed.Find(field.name.c_str()) != nullptr)
			return B_BAD_VALUE;
		parsed.fields.push_back(std::move(field));
	}
	// Bytes left after the last field mean that fieldCount and the content disagree.
	if (reader.Left() != 0)
		return B_BAD_VALUE;
	*fields = std::move(parsed);
	return B_OK;
}

} // namespace kit

ssize_t BMessage::FlattenedSize() const
{
	size_t size = kHeaderSize;
	for (const MessageField& field : fFields->fields)
		size += FieldSize(field);
	return (ssize_t)size;
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
	ssize_t needed = FlattenedSize();
	// A larger buffer is accepted; the bytes after the needed ones stay untouched.
	if (buffer == NULL || size < needed)
		return B_BAD_VALUE;
	Writer writer(buffer);
	writer.Bytes(kMagic, sizeof(kMagic));
	writer.Uint32((uint32)needed);
	writer.Uint32(what);
	writer.Uint32((uint32)fFields->fields.size());
	for (const MessageField& field : fFields->fields) {
		writer.Uint32(field.type);
		writer.Uint8(field.fixedSize ? kFixedSizeFlag : 0);
		writer.Uint32((uint32)field.name.size());
		writer.Bytes(field.name.data(), field.name.size());
		writer.Uint32((uint32)field.values.size());
		for (const std::string& value : field.values) {
			writer.Uint32((uint32)value.size());
			writer.Bytes(value.data(), value.size());
		}
	}
	return B_OK;
}

status_t BMessage::Unflatten(const char* flatBuffer)
{
	if (flatBuffer == NULL)
		return B_BAD_VALUE;
	if (memcmp(flatBuffer, kMagic, sizeof(kMagic)) != 0)
		return B_BAD_VALUE;
	// With no size given, the caller must provide a buffer that holds the magic, the size word and
	// as many bytes in all as that word says. This reader covers exactly the four bytes of the
	// word.
	Reader header(flatBuffer + sizeof(kMagic), 4);
	uint32 totalSize = 0;
	header.Uint32(&totalSize);
	return Unflatten(flatBuffer, (ssize_t)totalSize);
}

status_t BMessage::Unflatten(const char* flatBuffer, ssize_t size)
{
	if (flatBuffer == NULL || size < 0)
		return B_BAD_VALUE;
	// Parsing into locals leaves this message unchanged on failure. It also keeps a buffer that
	// lies within this message's own values readable until parsing has ended.
	uint32 parsedWhat;
	MessageFields parsed;
	status_t status = kit::ParseFlattened(flatBuffer, (size_t)size, 0, &parsedWhat, &parsed);
	if (status != B_OK)
		return status;
	what = parsedWhat;
	*fFields = std::move(parsed);
	return B_OK;
}
