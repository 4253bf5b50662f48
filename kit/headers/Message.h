// SPDX-License-Identifier: MIT
// BMessage: a command code (`what`) and any number of named, typed fields.
// A name holds one or more values, all of one type; values are copied in and,
// except for FindString/FindData, copied out. Pointers that FindString and
// FindData hand back point into the message and stay valid until the message
// is changed or destroyed.
//
// Results: B_OK; B_BAD_VALUE for a null name, value or output pointer;
// B_NAME_NOT_FOUND when the name is not there; B_BAD_TYPE when the name holds
// another type (for Add: when the name already holds another type);
// B_BAD_INDEX when the name has no value at that index.
//
// PrintToStream writes this to standard output and flushes it:
//
//     BMessage('Lnch') 0x4c6e6368 {
//         when = int64(1234)
//         source = pointer(0x55d0c0a0)
//         label = string("Check \"BFS\"")
//         frame = BRect(0, 0, 70, 30)
//         where = BPoint(10, 20.5)
//         be:value[0] = int32(0)
//         be:value[1] = int32(1)
//         reply = BMessage('_RPY') 0x5f525059 { }
//         sub = BMessage(0x00000001) {
//             on = bool(true)
//         }
//     }
//
// The first line is "BMessage(" followed by the code as four characters in
// single quotes and ") 0x%08x" when all four bytes are printable ASCII,
// else by the code as "0x%08x)". A message without fields ends its first line
// with "{ }"; otherwise one line a value follows, indented four spaces a
// nesting level, in the order the names were added; a name with several
// values is written name[i]. Values are written type(value): int8, int16,
// int32, int64, uint8, uint16, uint32, uint64 in decimal; bool(true|false);
// float and double with %g; string("...") with \" \\ \n \t and \xNN escapes;
// pointer(0x...) in hex; BPoint(x, y); BRect(l, t, r, b); rgb_color(r, g, b,
// a); nested messages as above; any other type as
// data('TYPE', N bytes: 01 02 ...) with at most 16 bytes shown. The message
// ends with "}" on a line of its own.
#ifndef _MESSAGE_H
#define _MESSAGE_H

#include <Rect.h>
#include <SupportDefs.h>
#include <TypeConstants.h>

#include <memory>
#include <sys/types.h>

namespace kit {
struct MessageFields;
} // namespace kit

class BMessage {
public:
	uint32 what;

	BMessage();
	BMessage(uint32 what);
	BMessage(const BMessage& other);
	virtual ~BMessage();
	BMessage& operator=(const BMessage& other);

	// Introspection
	int32 CountNames(type_code type) const; // B_ANY_TYPE counts every name
	bool IsEmpty() const;
	status_t GetInfo(const char* name, type_code* typeFound, int32* countFound = NULL) const;
	// The index-th name (in adding order) among the names of the given type
	// (B_ANY_TYPE: among all). B_BAD_TYPE when no name has that type.
	status_t GetInfo(type_code type, int32 index, char** nameFound, type_code* typeFound,
		int32* countFound = NULL) const;
	bool HasData(const char* name, type_code type, int32 index = 0) const;

	void PrintToStream() const;

	// Removing
	status_t RemoveName(const char* name);
	status_t RemoveData(const char* name, int32 index = 0); // the last value removes the name
	status_t MakeEmpty();

	// Flattening, in the kit's own little-endian format. FlattenedSize is
	// what Flatten needs; Flatten gives B_BAD_VALUE when size is smaller.
	// The sized Unflatten checks every length against size; the one without
	// a size takes the total length from the buffer's header, so the buffer
	// must hold at least that many bytes. A failed Unflatten leaves the
	// message as it was. Nested messages deeper than 64 levels are refused.
	ssize_t FlattenedSize() const;
	status_t Flatten(char* buffer, ssize_t size) const;
	status_t Unflatten(const char* flatBuffer);
	status_t Unflatten(const char* flatBuffer, ssize_t size);

	// Raw data. With isFixedSize, every value of the name must have the
	// same size. count is accepted for compatibility; one value is added.
	status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
		bool isFixedSize = true, int32 count = 1);
	status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const;
	status_t FindData(
		const char* name, type_code type, int32 index, const void** data, ssize_t* numBytes) const;
	status_t ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes);
	status_t ReplaceData(
		const char* name, type_code type, int32 index, const void* data, ssize_t numBytes);

	// Typed values
	status_t AddBool(const char* name, bool value);
	status_t AddInt8(const char* name, int8 value);
	status_t AddInt16(const char* name, int16 value);
	status_t AddInt32(const char* name, int32 value);
	status_t AddInt64(const char* name, int64 value);
	status_t AddFloat(const char* name, float value);
	status_t AddDouble(const char* name, double value);
	status_t AddString(const char* name, const char* string);
	status_t AddPointer(const char* name, const void* pointer);
	status_t AddPoint(const char* name, BPoint point);
	status_t AddRect(const char* name, BRect rect);
	status_t AddMessage(const char* name, const BMessage* message);

	status_t FindBool(const char* name, bool* value) const;
	status_t FindBool(const char* name, int32 index, bool* value) const;
	status_t FindInt8(const char* name, int8* value) const;
	status_t FindInt8(const char* name, int32 index, int8* value) const;
	status_t FindInt16(const char* name, int16* value) const;
	status_t FindInt16(const char* name, int32 index, int16* value) const;
	status_t FindInt32(const char* name, int32* value) const;
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	status_t FindInt64(const char* name, int64* value) const;
	status_t FindInt64(const char* name, int32 index, int64* value) const;
	status_t FindFloat(const char* name, float* value) const;
	status_t FindFloat(const char* name, int32 index, float* value) const;
	status_t FindDouble(const char* name, double* value) const;
	status_t FindDouble(const char* name, int32 index, double* value) const;
	status_t FindString(const char* name, const char** string) const;
	status_t FindString(const char* name, int32 index, const char** string) const;
	status_t FindPointer(const char* name, void** pointer) const;
	status_t FindPointer(const char* name, int32 index, void** pointer) const;
	status_t FindPoint(const char* name, BPoint* point) const;
	status_t FindPoint(const char* name, int32 index, BPoint* point) const;
	status_t FindRect(const char* name, BRect* rect) const;
	status_t FindRect(const char* name, int32 index, BRect* rect) const;
	status_t FindMessage(const char* name, BMessage* message) const;
	status_t FindMessage(const char* name, int32 index, BMessage* message) const;

	status_t ReplaceBool(const char* name, bool value);
	status_t ReplaceBool(const char* name, int32 index, bool value);
	status_t ReplaceInt8(const char* name, int8 value);
	status_t ReplaceInt8(const char* name, int32 index, int8 value);
	status_t ReplaceInt16(const char* name, int16 value);
	status_t ReplaceInt16(const char* name, int32 index, int16 value);
	status_t ReplaceInt32(const char* name, int32 value);
	status_t ReplaceInt32(const char* name, int32 index, int32 value);
	status_t ReplaceInt64(const char* name, int64 value);
	status_t ReplaceInt64(const char* name, int32 index, int64 value);
	status_t ReplaceFloat(const char* name, float value);
	status_t ReplaceFloat(const char* name, int32 index, float value);
	status_t ReplaceDouble(const char* name, double value);
	status_t ReplaceDouble(const char* name, int32 index, double value);
	status_t ReplaceString(const char* name, const char* string);
	status_t ReplaceString(const char* name, int32 index, const char* string);
	status_t ReplacePointer(const char* name, const void* pointer);
	status_t ReplacePointer(const char* name, int32 index, const void* pointer);
	status_t ReplacePoint(const char* name, BPoint point);
	status_t ReplacePoint(const char* name, int32 index, BPoint point);
	status_t ReplaceRect(const char* name, BRect rect);
	status_t ReplaceRect(const char* name, int32 index, BRect rect);
	status_t ReplaceMessage(const char* name, const BMessage* message);
	status_t ReplaceMessage(const char* name, int32 index, const BMessage* message);

	bool HasBool(const char* name, int32 index = 0) const;
	bool HasInt8(const char* name, int32 index = 0) const;
	bool HasInt16(const char* name, int32 index = 0) const;
	bool HasInt32(const char* name, int32 index = 0) const;
	bool HasInt64(const char* name, int32 index = 0) const;
	bool HasFloat(const char* name, int32 index = 0) const;
	bool HasDouble(const char* name, int32 index = 0) const;
	bool HasString(const char* name, int32 index = 0) const;
	bool HasPointer(const char* name, int32 index = 0) const;
	bool HasPoint(const char* name, int32 index = 0) const;
	bool HasRect(const char* name, int32 index = 0) const;
	bool HasMessage(const char* name, int32 index = 0) const;

	// The first value of the name, or defaultValue when it has none of
	// that type.
	bool GetBool(const char* name, bool defaultValue = false) const;
	int32 GetInt32(const char* name, int32 defaultValue) const;
	int64 GetInt64(const char* name, int64 defaultValue) const;
	float GetFloat(const char* name, float defaultValue) const;
	double GetDouble(const char* name, double defaultValue) const;
	const char* GetString(const char* name, const char* defaultValue = NULL) const;
	void* GetPointer(const char* name, const void* defaultValue = NULL) const;
	BPoint GetPoint(const char* name, const BPoint& defaultValue) const;
	BRect GetRect(const char* name, const BRect& defaultValue) const;

private:
	status_t _FindFixed(
		const char* name, type_code type, int32 index, void* out, ssize_t size) const;

	std::unique_ptr<kit::MessageFields> fFields;
};

#endif
