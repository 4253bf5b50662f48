// SPDX-License-Identifier: MIT
// BMessage::PrintToStream. The layout is described in Message.h; tests match
// it line by line, so every value is written in one fixed way.
#include <Message.h>

#include "app/MessageFields.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

using kit::MessageField;
using kit::MessageFields;

namespace {

// Writes a message to stdout as indented text, going down into nested messages. PrintMessage
// prints the heading and braces, PrintField one line start per value, and PrintValue picks the
// form by type; for a nested message it goes through PrintNested back to PrintMessage. The depth
// passed along counts indentation steps. Values are read without size checks, which depends on
// IsValidValue having accepted them when they were stored.
const int kIndentWidth = 4;
const size_t kMaxDataBytesShown = 16;

// Looks at the four bytes from the highest down; a single one outside 0x20 to 0x7e makes the
// caller print the code in hex.
bool IsPrintableCode(uint32 code)
{
	for (int shift = 24; shift >= 0; shift -= 8) {
		uint32 byte = (code >> shift) & 0xff;
		if (byte < 0x20 || byte > 0x7e)
			return false;
	}
	return true;
}

// The highest byte comes first, so 0x41424344 gives "ABCD".
std::string CodeChars(uint32 code)
{
	std::string chars;
	for (int shift = 24; shift >= 0; shift -= 8)
		chars += (char)((code >> shift) & 0xff);
	return chars;
}

void PrintIndent(int depth)
{
	// Pads an empty string to the wanted width: depth 2 gives 8 spaces, depth 0 none.
	printf("%*s", depth * kIndentWidth, "");
}

void PrintQuoted(const char* text, size_t length)
{
	putchar('"');
	for (size_t i = 0; i < length; i++) {
		// Unsigned, so that bytes from 0x80 up don't compare as negative and get escaped as
		// control characters. They are written unchanged, which keeps UTF-8 text readable.
		unsigned char c = (unsigned char)text[i];
		if (c == '"' || c == '\\')
			printf("\\%c", c);
		else if (c == '\n')
			printf("\\n");
		else if (c == '\t')
			printf("\\t");
		else if (c < 0x20 || c == 0x7f)
			printf("\\x%02x", c);
		else
			putchar(c);
	}
	putchar('"');
}

// Copies instead of casting the pointer, as the bytes in a string need not be aligned for T. The
// value must hold at least sizeof(T) bytes.
template <typename T>
T Load(const std::string& value)
{
	T result;
	memcpy(&result, value.data(), sizeof(T));
	return result;
}

void PrintMessage(uint32 what, const MessageFields& fields, int depth);

void PrintNested(const std::string& value, int depth)
{
	uint32 what;
	MessageFields fields;
	// Stored messages were checked when they were added or unflattened.
	kit::ParseFlattened(value.data(), value.size(), 0, &what, &fields);
	PrintMessage(what, fields, depth);
}

void PrintData(type_code type, const std::string& value)
{
	if (IsPrintableCode(type))
		printf("data('%s', %zu bytes", CodeChars(type).c_str(), value.size());
	else
		printf("data(0x%08" PRIx32 ", %zu bytes", type, value.size());
	if (!value.empty())
		printf(":");
	// Caps long values: of 20 bytes the first 16 are shown, followed by " ...". Three bytes 01 02
	// ff print as "3 bytes: 01 02 ff".
	size_t shown = value.size() < kMaxDataBytesShown ? value.size() : kMaxDataBytesShown;
	for (size_t i = 0; i < shown; i++)
		printf(" %02x", (unsigned char)value[i]);
	if (shown < value.size())
		printf(" ...");
	printf(")");
}

void PrintValue(type_code type, const std::string& value, int depth)
{
	switch (type) {
		case B_BOOL_TYPE:
			printf("bool(%s)", value[0] ? "true" : "false");
			return;
		case B_INT8_TYPE:
			printf("int8(%d)", Load<int8>(value));
			return;
		case B_INT16_TYPE:
			printf("int16(%d)", Load<int16>(value));
			return;
		case B_INT32_TYPE:
			printf("int32(%" PRId32 ")", Load<int32>(value));
			return;
		case B_INT64_TYPE:
			printf("int64(%" PRId64 ")", Load<int64>(value));
			return;
		case B_UINT8_TYPE:
			printf("uint8(%u)", Load<uint8>(value));
			return;
		case B_UINT16_TYPE:
			printf("uint16(%u)", Load<uint16>(value));
			return;
		case B_UINT32_TYPE:
			printf("uint32(%" PRIu32 ")", Load<uint32>(value));
			return;
		case B_UINT64_TYPE:
			printf("uint64(%" PRIu64 ")", Load<uint64>(value));
			return;
		case B_FLOAT_TYPE:
			printf("float(%g)", Load<float>(value));
			return;
		case B_DOUBLE_TYPE:
			printf("double(%g)", Load<double>(value));
			return;
		case B_STRING_TYPE:
			printf("string(");
			// Leaves out the stored NUL. The subtraction can't wrap, since a valid string value
			// has at least one byte.
			PrintQuoted(value.data(), value.size() - 1);
			printf(")");
			return;
		case B_POINTER_TYPE:
			printf("pointer(0x%" PRIxPTR ")", Load<uintptr_t>(value));
			return;
		case B_POINT_TYPE:
		{
			BPoint point = Load<BPoint>(value);
			printf("BPoint(%g, %g)", point.x, point.y);
			return;
		}
		case B_RECT_TYPE:
		{
			BRect rect = Load<BRect>(value);
			printf("BRect(%g, %g, %g, %g)", rect.left, rect.top, rect.right, rect.bottom);
			return;
		}
		case B_RGB_COLOR_TYPE:
			printf("rgb_color(%u, %u, %u, %u)", (uint8)value[0], (uint8)value[1], (uint8)value[2],
				(uint8)value[3]);
			return;
		case B_MESSAGE_TYPE:
			PrintNested(value, depth);
			return;
		default:
			// Types without a case end up here, among them B_CHAR_TYPE and B_MIME_STRING_TYPE, and
			// are shown as bytes.
			PrintData(type, value);
			return;
	}
}

void PrintField(const MessageField& field, int depth)
{
	// Indices appear only with more than one value: "x = " for a single one, "x[0] = " and "x[1] =
	// " for two.
	bool several = field.values.size() > 1;
	for (size_t i = 0; i < field.values.size(); i++) {
		PrintIndent(depth);
		if (several)
			printf("%s[%zu] = ", field.name.c_str(), i);
		else
			printf("%s = ", field.name.c_str());
		// Depth is passed on unchanged, so the closing brace of a nested message lines up with the
		// field name and its fields stand one step further in.
		PrintValue(field.type, field.values[i], depth);
		printf("\n");
	}
}

// Writes the message from its first line to its closing brace, without the
// final newline; depth is the indentation of that first line's owner.
void PrintMessage(uint32 what, const MessageFields& fields, int depth)
{
	// 0x41424344 prints as BMessage('ABCD') 0x41424344, while 0 has no printable form and gives
	// BMessage(0x00000000).
	if (IsPrintableCode(what))
		printf("BMessage('%s') 0x%08" PRIx32, CodeChars(what).c_str(), what);
	else
		printf("BMessage(0x%08" PRIx32 ")", what);
	if (fields.fields.empty()) {
		printf(" { }");
		return;
	}
	printf(" {\n");
	for (const MessageField& field : fields.fields)
		PrintField(field, depth + 1);
	PrintIndent(depth);
	printf("}");
}

} // namespace

void BMessage::PrintToStream() const
{
	PrintMessage(what, *fFields, 0);
	printf("\n");
	// Pushes the text out at once; stdout is usually buffered in blocks when it goes to a pipe or
	// file.
	fflush(stdout);
}
