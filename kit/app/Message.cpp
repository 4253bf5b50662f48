// SPDX-License-Identifier: MIT
#include <Message.h>

#include "app/MessageFields.h"

#include <cstring>

using kit::MessageField;
using kit::MessageFields;

namespace kit {

// Keeps named, typed values as raw byte strings, fields in the order they were added. The typed
// accessors lead into AddData, FindData and ReplaceData, which look the field up by a linear
// search on its exact name, check type and index, and pass new bytes through IsValidValue before
// storing them. Reads rely on that check and copy or point at the stored bytes directly. A field
// goes away with its last value, so code may use the first value of a field without testing for
// one. Pointers to fields or values hold only until the message is changed.
MessageField* MessageFields::Find(const char* name)
{
	for (MessageField& field : fields) {
		if (field.name == name)
			return &field;
	}
	return nullptr;
}

const MessageField* MessageFields::Find(const char* name) const
{
	return const_cast<MessageFields*>(this)->Find(name);
}

size_t FixedSizeOf(type_code type)
{
	switch (type) {
		case B_BOOL_TYPE:
		case B_CHAR_TYPE:
		case B_INT8_TYPE:
		case B_UINT8_TYPE:
			return 1;
		case B_INT16_TYPE:
		case B_UINT16_TYPE:
			return 2;
		case B_INT32_TYPE:
		case B_UINT32_TYPE:
		case B_FLOAT_TYPE:
		case B_RGB_COLOR_TYPE:
			return 4;
		case B_INT64_TYPE:
		case B_UINT64_TYPE:
		case B_DOUBLE_TYPE:
		case B_POINT_TYPE:
			return 8;
		case B_RECT_TYPE:
			return 16;
		case B_POINTER_TYPE:
			return sizeof(void*);
		// Zero covers strings, nested messages and types not listed above; IsValidValue then
		// applies a content check or accepts the bytes as they are.
		default:
			return 0;
	}
}

bool IsValidValue(type_code type, const char* data, size_t size, int depth)
{
	// Bool comes before the general size test because its content matters too: a byte such as 2
	// has the right size but is no valid bool once copied into one.
	if (type == B_BOOL_TYPE)
		return size == 1 && (data[0] == 0 || data[0] == 1);
	// For B_INT32_TYPE fixed is 4, so four bytes pass and eight fail. A result of 0 skips this
	// branch.
	if (size_t fixed = FixedSizeOf(type))
		return size == fixed;
	switch (type) {
		case B_STRING_TYPE:
		case B_MIME_STRING_TYPE:
			// The size test comes first, since an empty value has no last byte to look at. The
			// shortest valid string is the lone NUL of "".
			return size > 0 && data[size - 1] == '\0';
		case B_MESSAGE_TYPE:
		{
			// Only the status matters here; the parsed fields are thrown away. With depth + 1, a
			// message nested in an outermost one at depth 0 is parsed at 1, and one that would be
			// parsed at 65 is refused.
			uint32 what;
			MessageFields fields;
			return ParseFlattened(data, size, depth + 1, &what, &fields) == B_OK;
		}
		default:
			return true;
	}
}

} // namespace kit

namespace {

const int32 kNotFound = -1;

// Gives a position rather than a pointer, because the remove methods erase through an iterator.
int32 IndexOf(const MessageFields& fields, const char* name)
{
	for (size_t i = 0; i < fields.fields.size(); i++) {
		if (fields.fields[i].name == name)
			return (int32)i;
	}
	return kNotFound;
}

// B_ANY_TYPE is a wildcard for lookups only; AddData refuses it as the type of a stored field.
bool TypeMatches(type_code wanted, type_code stored)
{
	return wanted == B_ANY_TYPE || wanted == stored;
}

// The buffer has exactly the size that Flatten asks for, so its size check passes and the status
// need not be looked at.
std::string FlattenToString(const BMessage& message)
{
	std::string flat((size_t)message.FlattenedSize(), '\0');
	message.Flatten(flat.data(), (ssize_t)flat.size());
	return flat;
}

} // namespace

BMessage::BMessage()
	: what(0),
	  fFields(new MessageFields)
{
}

BMessage::BMessage(uint32 command)
	: what(command),
	  fFields(new MessageFields)
{
}

// Copies the field list itself, not the pointer to it, so later changes to one message don't show
// in the other.
BMessage::BMessage(const BMessage& other)
	: what(other.what),
	  fFields(new MessageFields(*other.fFields))
{
}

BMessage::~BMessage() = default;

BMessage& BMessage::operator=(const BMessage& other)
{
	if (this == &other)
		return *this;
	what = other.what;
	*fFields = *other.fFields;
	return *this;
}

// Counts fields, not values: a field holding three int32 values adds one to the result.
int32 BMessage::CountNames(type_code type) const
{
	int32 count = 0;
	for (const MessageField& field : fFields->fields) {
		if (TypeMatches(type, field.type))
			count++;
	}
	return count;
}

bool BMessage::IsEmpty() const
{
	return fFields->fields.empty();
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
	if (name == NULL)
		return B_BAD_VALUE;
	const MessageField* field = fFields->Find(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (typeFound != NULL)
		*typeFound = field->type;
	if (countFound != NULL)
		*countFound = (int32)field->values.size();
	return B_OK;
}

// Here index counts only the fields whose type matches. With fields a (int32), b (string) and c
// (int32), asking for B_INT32_TYPE at index 1 passes over a, skips b and returns c.
status_t BMessage::GetInfo(
	type_code type, int32 index, char** nameFound, type_code* typeFound, int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;
	int32 seen = 0;
	for (const MessageField& field : fFields->fields) {
		if (!TypeMatches(type, field.type))
			continue;
		if (seen++ != index)
			continue;
		// The name is lent, not copied: it points into the field and must not be used after the
		// message changes.
		if (nameFound != NULL)
			*nameFound = const_cast<char*>(field.name.c_str());
		if (typeFound != NULL)
			*typeFound = field.type;
		if (countFound != NULL)
			*countFound = (int32)field.values.size();
		return B_OK;
	}
	// With no matching field the type is at fault, otherwise the index. In the example above,
	// int32 at index 2 gives B_BAD_INDEX, while a type that no field has gives B_BAD_TYPE, as does
	// an empty message.
	return seen == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
	// FindData refuses a null data pointer, so it needs somewhere to write even though only the
	// status is used.
	const void* data;
	ssize_t size;
	return FindData(name, type, index, &data, &size) == B_OK;
}

status_t BMessage::RemoveName(const char* name)
{
	if (name == NULL)
		return B_BAD_VALUE;
	int32 index = IndexOf(*fFields, name);
	if (index == kNotFound)
		return B_NAME_NOT_FOUND;
	fFields->fields.erase(fFields->fields.begin() + index);
	return B_OK;
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
	if (name == NULL)
		return B_BAD_VALUE;
	int32 fieldIndex = IndexOf(*fFields, name);
	if (fieldIndex == kNotFound)
		return B_NAME_NOT_FOUND;
	MessageField& field = fFields->fields[fieldIndex];
	if (index < 0 || index >= (int32)field.values.size())
		return B_BAD_INDEX;
	// Later values move down by one: removing index 1 from 7, 8, 9 leaves 9 at index 1. A loop
	// that removes while counting upwards would skip values.
	field.values.erase(field.values.begin() + index);
	// An emptied field must not stay: AddData and ReplaceData read values[0] of a fixed-size
	// field, and ReadField refuses a flattened field with no values.
	if (field.values.empty())
		fFields->fields.erase(fFields->fields.begin() + fieldIndex);
	return B_OK;
}

status_t BMessage::MakeEmpty()
{
	fFields->fields.clear();
	return B_OK;
}

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
	bool isFixedSize, int32 /*count*/)
{
	// An empty name is refused here because ReadField refuses one too, so the message could be
	// flattened but not read back.
	if (name == NULL || name[0] == '\0' || data == NULL || numBytes < 0 || type == B_ANY_TYPE)
		return B_BAD_VALUE;
	const char* bytes = static_cast<const char*>(data);
	// Checked before the field is looked up or created, so a refused value can't leave behind a
	// new field without values. Depth 0 means that a nested message is parsed at depth 1.
	if (!kit::IsValidValue(type, bytes, (size_t)numBytes, 0))
		return B_BAD_VALUE;
	MessageField* field = fFields->Find(name);
	if (field == nullptr) {
		// isFixedSize takes effect only here, when the field is created; later calls for the same
		// name follow the stored flag.
		fFields->fields.push_back(MessageField{name, type, isFixedSize, {}});
		// Taken after push_back, which may move the fields to new storage.
		field = &fFields->fields.back();
	} else if (field->type != type) {
		return B_BAD_TYPE;
	} else if (field->fixedSize && field->values[0].size() != (size_t)numBytes) {
		// The first value sets the size for a fixed-size field. If it has 12 bytes, a later value
		// of 8 is refused, even for a type where IsValidValue accepts any size.
		return B_BAD_VALUE;
	}
	field->values.emplace_back(bytes, (size_t)numBytes);
	return B_OK;
}

status_t BMessage::FindData(
	const char* name, type_code type, const void** data, ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}

// Hands out a pointer into the stored value instead of a copy. Even adding another field may
// invalidate it, as the list can move its strings. On failure neither output is written.
status_t BMessage::FindData(
	const char* name, type_code type, int32 index, const void** data, ssize_t* numBytes) const
{
	if (name == NULL || data == NULL)
		return B_BAD_VALUE;
	const MessageField* field = fFields->Find(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	// The type is tested before the index, so a wrong type gives B_BAD_TYPE whatever the index is.
	if (!TypeMatches(type, field->type))
		return B_BAD_TYPE;
	if (index < 0 || index >= (int32)field->values.size())
		return B_BAD_INDEX;
	const std::string& value = field->values[index];
	*data = value.data();
	if (numBytes != NULL)
		*numBytes = (ssize_t)value.size();
	return B_OK;
}

status_t BMessage::ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
	return ReplaceData(name, type, 0, data, numBytes);
}

status_t BMessage::ReplaceData(
	const char* name, type_code type, int32 index, const void* data, ssize_t numBytes)
{
	if (name == NULL || data == NULL || numBytes < 0)
		return B_BAD_VALUE;
	MessageField* field = fFields->Find(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (!TypeMatches(type, field->type))
		return B_BAD_TYPE;
	if (index < 0 || index >= (int32)field->values.size())
		return B_BAD_INDEX;
	const char* bytes = static_cast<const char*>(data);
	// Uses the field's own type, since the caller may have passed B_ANY_TYPE, which would let
	// bytes through that the typed reads can't use.
	if (!kit::IsValidValue(field->type, bytes, (size_t)numBytes, 0))
		return B_BAD_VALUE;
	// Holds even when the field has a single value: a fixed-size value of 8 bytes can't be
	// replaced by one of 4.
	if (field->fixedSize && field->values[0].size() != (size_t)numBytes)
		return B_BAD_VALUE;
	field->values[index].assign(bytes, (size_t)numBytes);
	return B_OK;
}

// Copies a value out through FindData, so the caller's variable stays valid when the message
// changes. The output is written only on success.
status_t BMessage::_FindFixed(
	const char* name, type_code type, int32 index, void* out, ssize_t size) const
{
	if (out == NULL)
		return B_BAD_VALUE;
	const void* data;
	ssize_t found;
	status_t status = FindData(name, type, index, &data, &found);
	if (status != B_OK)
		return status;
	// Keeps memcpy from reading past the stored value or writing past the caller's variable.
	if (found != size)
		return B_BAD_TYPE;
	memcpy(out, data, (size_t)size);
	return B_OK;
}

// Every fixed-size type has the same six accessors; only the C++ type and the
// type code differ.
#define KIT_FIXED_ACCESSORS(Name, Type, code) \
	status_t BMessage::Add##Name(const char* name, Type value) \
	{ \
		return AddData(name, code, &value, sizeof(Type)); \
	} \
	status_t BMessage::Find##Name(const char* name, Type* value) const \
	{ \
		return _FindFixed(name, code, 0, value, sizeof(Type)); \
	} \
	status_t BMessage::Find##Name(const char* name, int32 index, Type* value) const \
	{ \
		return _FindFixed(name, code, index, value, sizeof(Type)); \
	} \
	status_t BMessage::Replace##Name(const char* name, Type value) \
	{ \
		return ReplaceData(name, code, 0, &value, sizeof(Type)); \
	} \
	status_t BMessage::Replace##Name(const char* name, int32 index, Type value) \
	{ \
		return ReplaceData(name, code, index, &value, sizeof(Type)); \
	} \
	bool BMessage::Has##Name(const char* name, int32 index) const \
	{ \
		return HasData(name, code, index); \
	}

// In each line below, sizeof the C++ type has to equal FixedSizeOf for its code, or AddData
// refuses the value. BPoint must thus take 8 bytes and BRect 16.
KIT_FIXED_ACCESSORS(Bool, bool, B_BOOL_TYPE)
KIT_FIXED_ACCESSORS(Int8, int8, B_INT8_TYPE)
KIT_FIXED_ACCESSORS(Int16, int16, B_INT16_TYPE)
KIT_FIXED_ACCESSORS(Int32, int32, B_INT32_TYPE)
KIT_FIXED_ACCESSORS(Int64, int64, B_INT64_TYPE)
KIT_FIXED_ACCESSORS(Float, float, B_FLOAT_TYPE)
KIT_FIXED_ACCESSORS(Double, double, B_DOUBLE_TYPE)
KIT_FIXED_ACCESSORS(Point, BPoint, B_POINT_TYPE)
KIT_FIXED_ACCESSORS(Rect, BRect, B_RECT_TYPE)

#undef KIT_FIXED_ACCESSORS

status_t BMessage::AddPointer(const char* name, const void* pointer)
{
	// Stores the address itself, hence &pointer. The object it points to is neither copied nor
	// owned, and must outlive the use of the address.
	return AddData(name, B_POINTER_TYPE, &pointer, sizeof(pointer));
}

status_t BMessage::FindPointer(const char* name, void** pointer) const
{
	return _FindFixed(name, B_POINTER_TYPE, 0, pointer, sizeof(void*));
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	return _FindFixed(name, B_POINTER_TYPE, index, pointer, sizeof(void*));
}

status_t BMessage::ReplacePointer(const char* name, const void* pointer)
{
	return ReplaceData(name, B_POINTER_TYPE, 0, &pointer, sizeof(pointer));
}

status_t BMessage::ReplacePointer(const char* name, int32 index, const void* pointer)
{
	return ReplaceData(name, B_POINTER_TYPE, index, &pointer, sizeof(pointer));
}

bool BMessage::HasPointer(const char* name, int32 index) const
{
	return HasData(name, B_POINTER_TYPE, index);
}

// Strings are stored with their terminating NUL, so that FindString can hand
// out a pointer into the message.
status_t BMessage::AddString(const char* name, const char* string)
{
	if (string == NULL)
		return B_BAD_VALUE;
	// The added byte is the NUL: "abc" is stored as 4 bytes. Passing false lets further strings
	// under the same name differ in length.
	return AddData(name, B_STRING_TYPE, string, (ssize_t)strlen(string) + 1, false);
}

status_t BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}

// The string stays owned by the message; copy it if it must survive a change.
status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_STRING_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	*string = static_cast<const char*>(data);
	return B_OK;
}

status_t BMessage::ReplaceString(const char* name, const char* string)
{
	return ReplaceString(name, 0, string);
}

status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
	if (string == NULL)
		return B_BAD_VALUE;
	return ReplaceData(name, B_STRING_TYPE, index, string, (ssize_t)strlen(string) + 1);
}

bool BMessage::HasString(const char* name, int32 index) const
{
	return HasData(name, B_STRING_TYPE, index);
}

// A nested message is kept flattened: copying the outer message then copies
// it deeply for free, and it cannot change behind the outer one's back.
status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == NULL)
		return B_BAD_VALUE;
	// Flattening finishes before the field list is touched, so a message can even be added to
	// itself and then holds its earlier state. If it is already nested too deeply, AddData refuses
	// it.
	std::string flat = FlattenToString(*message);
	return AddData(name, B_MESSAGE_TYPE, flat.data(), (ssize_t)flat.size(), false);
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
	return FindMessage(name, 0, message);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	if (message == NULL)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_MESSAGE_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	// Rebuilds an independent message from the stored bytes, so changing the result has no effect
	// here until it is passed to ReplaceMessage. A failed lookup leaves the target as it was.
	return message->Unflatten(static_cast<const char*>(data), size);
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
	return ReplaceMessage(name, 0, message);
}

status_t BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
	if (message == NULL)
		return B_BAD_VALUE;
	std::string flat = FlattenToString(*message);
	return ReplaceData(name, B_MESSAGE_TYPE, index, flat.data(), (ssize_t)flat.size());
}

bool BMessage::HasMessage(const char* name, int32 index) const
{
	return HasData(name, B_MESSAGE_TYPE, index);
}

// This and the getters below fall back on the default for a missing name and for a type mismatch
// alike. No conversion takes place: GetInt64 on an int32 field returns its default.
bool BMessage::GetBool(const char* name, bool defaultValue) const
{
	bool value;
	// The variable is set only when the lookup succeeds, so it is not read otherwise.
	return FindBool(name, &value) == B_OK ? value : defaultValue;
}

int32 BMessage::GetInt32(const char* name, int32 defaultValue) const
{
	int32 value;
	return FindInt32(name, &value) == B_OK ? value : defaultValue;
}

int64 BMessage::GetInt64(const char* name, int64 defaultValue) const
{
	int64 value;
	return FindInt64(name, &value) == B_OK ? value : defaultValue;
}

float BMessage::GetFloat(const char* name, float defaultValue) const
{
	float value;
	return FindFloat(name, &value) == B_OK ? value : defaultValue;
}

double BMessage::GetDouble(const char* name, double defaultValue) const
{
	double value;
	return FindDouble(name, &value) == B_OK ? value : defaultValue;
}

// Returns either a pointer into the message or the caller's default itself, so how long the result
// lasts depends on which one it is.
const char* BMessage::GetString(const char* name, const char* defaultValue) const
{
	const char* value;
	return FindString(name, &value) == B_OK ? value : defaultValue;
}

void* BMessage::GetPointer(const char* name, const void* defaultValue) const
{
	void* value;
	return FindPointer(name, &value) == B_OK ? value : const_cast<void*>(defaultValue);
}

BPoint BMessage::GetPoint(const char* name, const BPoint& defaultValue) const
{
	BPoint value;
	return FindPoint(name, &value) == B_OK ? value : defaultValue;
}

BRect BMessage::GetRect(const char* name, const BRect& defaultValue) const
{
	BRect value;
	return FindRect(name, &value) == B_OK ? value : defaultValue;
}
