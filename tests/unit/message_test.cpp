// SPDX-License-Identifier: MIT
// BMessage: typed fields, copies, flattening and the PrintToStream dump.
#include <Message.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/Capture.h"

namespace {

// Every traits struct stores under this one name, so adding twice gives one field with two values,
// at index 0 and 1.
const char* const kName = "v";
const uint32 kCode = 1; // prints as BMessage(0x00000001)

// --- One traits struct a field type, so every type runs the same cases. ---

struct BoolField {
	using Value = bool;
	static constexpr type_code kType = B_BOOL_TYPE;
	// First() and Second() must differ in each traits struct, or the replace and copy tests could
	// not tell a changed value from an untouched one.
	static Value First() { return true; }
	static Value Second() { return false; }
	static status_t Add(BMessage& m, Value v) { return m.AddBool(kName, v); }
	static status_t Find(const BMessage& m, Value* v) { return m.FindBool(kName, v); }
	static status_t Find(const BMessage& m, int32 i, Value* v) { return m.FindBool(kName, i, v); }
	static status_t Replace(BMessage& m, int32 i, Value v) { return m.ReplaceBool(kName, i, v); }
	static bool Has(const BMessage& m, int32 i) { return m.HasBool(kName, i); }
	static bool Equal(Value a, Value b) { return a == b; }
	static std::string Printed() { return "bool(true)"; }
};

struct Int8Field {
	using Value = int8;
	static constexpr type_code kType = B_INT8_TYPE;
	// The two ends of the type's range, so a value that lost its sign or its top bit on the way
	// would show.
	static Value First() { return -128; }
	static Value Second() { return 127; }
	static status_t Add(BMessage& m, Value v) { return m.AddInt8(kName, v); }
	static status_t Find(const BMessage& m, Value* v) { return m.FindInt8(kName, v); }
	static status_t Find(const BMessage& m, int32 i, Value* v) { return m.FindInt8(kName, i, v); }
	static status_t Replace(BMessage& m, int32 i, Value v) { return m.ReplaceInt8(kName, i, v); }
	static bool Has(const BMessage& m, int32 i) { return m.HasInt8(kName, i); }
	static bool Equal(Value a, Value b) { return a == b; }
	static std::string Printed() { return "int8(-128)"; }
};

struct Int16Field {
	using Value = int16;
	static constexpr type_code kType = B_INT16_TYPE;
	static Value First() { return -32768; }
	static Value Second() { return 12345; }
	static status_t Add(BMessage& m, Value v) { return m.AddInt16(kName, v); }
	static status_t Find(const BMessage& m, Value* v) { return m.FindInt16(kName, v); }
	static status_t Find(const BMessage& m, int32 i, Value* v) { return m.FindInt16(kName, i, v); }
	static status_t Replace(BMessage& m, int32 i, Value v) { return m.ReplaceInt16(kName, i, v); }
	static bool Has(const BMessage& m, int32 i) { return m.HasInt16(kName, i); }
	static bool Equal(Value a, Value b) { return a == b; }
	static std::string Printed() { return "int16(-32768)"; }
};

struct Int32Field {
	using Value = int32;
	static constexpr type_code kType = B_INT32_TYPE;
	// Written as a subtraction because 2147483648 does not fit an int: the minus sign would be
	// applied only after the literal had already taken a wider type.
	static Value First() { return -2147483647 - 1; }
	static Value Second() { return 7; }
	static status_t Add(BMessage& m, Value v) { return m.AddInt32(kName, v); }
	static status_t Find(const BMessage& m, Value* v) { return m.FindInt32(kName, v); }
	static status_t Find(const BMessage& m, int32 i, Value* v) { return m.FindInt32(kName, i, v); }
	static status_t Replace(BMessage& m, int32 i, Value v) { return m.ReplaceInt32(kName, i, v); }
	static bool Has(const BMessage& m, int32 i) { return m.HasInt32(kName, i); }
	static bool Equal(Value a, Value b) { return a == b; }
	static std::string Printed() { return "int32(-2147483648)"; }
};

struct Int64Field {
	using Value = int64;
	static constexpr type_code kType = B_INT64_TYPE;
	// Needs more than 32 bits, so a value cut down to an int32 somewhere would not compare equal.
	static Value First() { return 1234567890123LL; }
	static Value Second() { return -1; }
	static status_t Add(BMessage& m, Value v) { return m.AddInt64(kName, v); }
	static status_t Find(const BMessage& m, Value* v) { return m.FindInt64(kName, v); }
	static status_t Find(const BMessage& m, int32 i, Value* v) { return m.FindInt64(kName, i, v); }
	static status_t Replace(BMessage& m, int32 i, Value v) { return m.ReplaceInt64(kName, i, v); }
	static bool Has(const BMessage& m, int32 i) { return m.HasInt64(kName, i); }
	static bool Equal(Value a, Value b) { return a == b; }
	static std::string Printed() { return "int64(1234567890123)"; }
};

struct FloatField {
	using Value = float;
	static constexpr type_code kType = B_FLOAT_TYPE;
	// Both values are sums of powers of two and therefore exact in a float, which lets Equal use
	// == and the dump print 2.5 without stray digits.
	static Value First() { return 2.5f; }
	static Value Second() { return -0.125f; }
	static status_t Add(BMessage& m, Value v) { return m.AddFloat(kName, v); }
	static status_t Find(const BMessage& m, Value* v) { return m.FindFloat(kName, v); }
	static status_t Find(const BMessage& m, int32 i, Value* v) { return m.FindFloat(kName, i, v); }
	static status_t Replace(BMessage& m, int32 i, Value v) { return m.ReplaceFloat(kName, i, v); }
	static bool Has(const BMessage& m, int32 i) { return m.HasFloat(kName, i); }
	static bool Equal(Value a, Value b) { return a == b; }
	static std::string Printed() { return "float(2.5)"; }
};

struct DoubleField {
	using Value = double;
	static constexpr type_code kType = B_DOUBLE_TYPE;
	// 1e100 is beyond the range of a float and 0.1 rounds differently in one, so a double that
	// passed through a float would be noticed.
	static Value First() { return 1e100; }
	static Value Second() { return 0.1; }
	static status_t Add(BMessage& m, Value v) { return m.AddDouble(kName, v); }
	static status_t Find(const BMessage& m, Value* v) { return m.FindDouble(kName, v); }
	static status_t Find(const BMessage& m, int32 i, Value* v) { return m.FindDouble(kName, i, v); }
	static status_t Replace(BMessage& m, int32 i, Value v) { return m.ReplaceDouble(kName, i, v); }
	static bool Has(const BMessage& m, int32 i) { return m.HasDouble(kName, i); }
	static bool Equal(Value a, Value b) { return a == b; }
	static std::string Printed() { return "double(1e+100)"; }
};

struct StringField {
	using Value = const char*;
	static constexpr type_code kType = B_STRING_TYPE;
	// Holds a quote, a newline and a backslash, the characters a dump has to escape to stay on one
	// line and be read unambiguously.
	static Value First() { return "say \"hi\"\n\\"; }
	static Value Second() { return ""; }
	static status_t Add(BMessage& m, Value v) { return m.AddString(kName, v); }
	static status_t Find(const BMessage& m, Value* v) { return m.FindString(kName, v); }
	static status_t Find(const BMessage& m, int32 i, Value* v) { return m.FindString(kName, i, v); }
	static status_t Replace(BMessage& m, int32 i, Value v) { return m.ReplaceString(kName, i, v); }
	static bool Has(const BMessage& m, int32 i) { return m.HasString(kName, i); }
	// Compares the characters, since the pointer a find returns need not be the address of the
	// literal that was added.
	static bool Equal(Value a, Value b) { return strcmp(a, b) == 0; }
	static std::string Printed() { return "string(\"say \\\"hi\\\"\\n\\\\\")"; }
};

struct PointerField {
	using Value = void*;
	static constexpr type_code kType = B_POINTER_TYPE;
	// Only a number to store and print; nothing dereferences it.
	static Value First() { return reinterpret_cast<void*>(0x55d0c0a0); }
	static Value Second() { return nullptr; }
	static status_t Add(BMessage& m, Value v) { return m.AddPointer(kName, v); }
	static status_t Find(const BMessage& m, Value* v) { return m.FindPointer(kName, v); }
	static status_t Find(const BMessage& m, int32 i, Value* v)
	{
		return m.FindPointer(kName, i, v);
	}
	static status_t Replace(BMessage& m, int32 i, Value v) { return m.ReplacePointer(kName, i, v); }
	static bool Has(const BMessage& m, int32 i) { return m.HasPointer(kName, i); }
	static bool Equal(Value a, Value b) { return a == b; }
	static std::string Printed() { return "pointer(0x55d0c0a0)"; }
};

struct PointField {
	using Value = BPoint;
	static constexpr type_code kType = B_POINT_TYPE;
	// One whole and one fractional coordinate: the dump is expected to print 10 without decimals
	// and -20.5 with one.
	static Value First() { return BPoint(10, -20.5f); }
	static Value Second() { return BPoint(0, 0); }
	static status_t Add(BMessage& m, Value v) { return m.AddPoint(kName, v); }
	static status_t Find(const BMessage& m, Value* v) { return m.FindPoint(kName, v); }
	static status_t Find(const BMessage& m, int32 i, Value* v) { return m.FindPoint(kName, i, v); }
	static status_t Replace(BMessage& m, int32 i, Value v) { return m.ReplacePoint(kName, i, v); }
	static bool Has(const BMessage& m, int32 i) { return m.HasPoint(kName, i); }
	static bool Equal(Value a, Value b) { return a == b; }
	static std::string Printed() { return "BPoint(10, -20.5)"; }
};

struct RectField {
	using Value = BRect;
	static constexpr type_code kType = B_RECT_TYPE;
	static Value First() { return BRect(0, 0, 70, 30); }
	static Value Second() { return BRect(-1.5f, 2, 3, 4); }
	static status_t Add(BMessage& m, Value v) { return m.AddRect(kName, v); }
	static status_t Find(const BMessage& m, Value* v) { return m.FindRect(kName, v); }
	static status_t Find(const BMessage& m, int32 i, Value* v) { return m.FindRect(kName, i, v); }
	static status_t Replace(BMessage& m, int32 i, Value v) { return m.ReplaceRect(kName, i, v); }
	static bool Has(const BMessage& m, int32 i) { return m.HasRect(kName, i); }
	static bool Equal(Value a, Value b) { return a == b; }
	static std::string Printed() { return "BRect(0, 0, 70, 30)"; }
};

struct MessageField {
	using Value = BMessage;
	static constexpr type_code kType = B_MESSAGE_TYPE;
	// Holds two fields of different types, so the shared cases also cover a value that has
	// contents of its own.
	static Value First()
	{
		BMessage inner('subm');
		inner.AddInt32("x", 1);
		inner.AddString("label", "OK");
		return inner;
	}
	static Value Second() { return BMessage('empt'); }
	static status_t Add(BMessage& m, const Value& v) { return m.AddMessage(kName, &v); }
	static status_t Find(const BMessage& m, Value* v) { return m.FindMessage(kName, v); }
	static status_t Find(const BMessage& m, int32 i, Value* v)
	{
		return m.FindMessage(kName, i, v);
	}
	static status_t Replace(BMessage& m, int32 i, const Value& v)
	{
		return m.ReplaceMessage(kName, i, &v);
	}
	static bool Has(const BMessage& m, int32 i) { return m.HasMessage(kName, i); }
	// Two messages count as equal when their flattened bytes are the same, which takes in the
	// code, the names, the types and the order of the fields at once.
	static bool Equal(const Value& a, const Value& b)
	{
		std::vector<char> fa(a.FlattenedSize()), fb(b.FlattenedSize());
		a.Flatten(fa.data(), fa.size());
		b.Flatten(fb.data(), fb.size());
		return fa == fb;
	}
	// The text as it appears one level down, inside the outer message: the inner fields are
	// indented by eight spaces and the closing brace by four, in line with the field's name.
	static std::string Printed()
	{
		return "BMessage('subm') 0x7375626d {\n"
			   "        x = int32(1)\n"
			   "        label = string(\"OK\")\n"
			   "    }";
	}
};

// Runs fn with standard output going to a temporary file and returns what it
// wrote.
template <typename Fn>
std::string CaptureStdout(Fn fn)
{
	return tvk::Capture(stdout, fn);
}

// Flattens into a buffer of exactly FlattenedSize() bytes. The check is an EXPECT because a
// failing ASSERT returns without a value, which a function with a result cannot do.
std::vector<char> Flat(const BMessage& message)
{
	std::vector<char> flat(message.FlattenedSize());
	EXPECT_EQ(message.Flatten(flat.data(), flat.size()), B_OK);
	return flat;
}

// Fixture for the cases that run once for each traits struct. A test reaches the typed calls
// through TypeParam, which is the same struct as Field here.
template <typename Field>
class MessageFieldTest : public testing::Test {
protected:
	using Value = typename Field::Value;

	// A failed ASSERT in here leaves only this helper; the calling test goes on, so the index in
	// the message tells which check it was.
	void ExpectValue(const BMessage& message, int32 index, const Value& expected)
	{
		Value found{};
		ASSERT_EQ(Field::Find(message, index, &found), B_OK) << "index " << index;
		EXPECT_TRUE(Field::Equal(found, expected)) << "index " << index;
	}
};

using FieldTypes = testing::Types<BoolField, Int8Field, Int16Field, Int32Field, Int64Field,
	FloatField, DoubleField, StringField, PointerField, PointField, RectField, MessageField>;
// Each TYPED_TEST below is built once for each of the twelve types in the list. A new field type
// needs a traits struct with the same members and an entry there.
TYPED_TEST_SUITE(MessageFieldTest, FieldTypes);

TYPED_TEST(MessageFieldTest, ValuesComeBackInAddingOrder)
{
	BMessage message(kCode);
	ASSERT_EQ(TypeParam::Add(message, TypeParam::First()), B_OK);
	ASSERT_EQ(TypeParam::Add(message, TypeParam::Second()), B_OK);

	// The fixture's base depends on the type parameter, so its members are found only through
	// this->.
	this->ExpectValue(message, 0, TypeParam::First());
	this->ExpectValue(message, 1, TypeParam::Second());
	typename TypeParam::Value first{};
	// Without an index the find reads value 0, even though a second value is there.
	ASSERT_EQ(TypeParam::Find(message, &first), B_OK);
	EXPECT_TRUE(TypeParam::Equal(first, TypeParam::First()));

	type_code type = 0;
	int32 count = 0;
	ASSERT_EQ(message.GetInfo(kName, &type, &count), B_OK);
	EXPECT_EQ(type, TypeParam::kType);
	EXPECT_EQ(count, 2);
	EXPECT_TRUE(TypeParam::Has(message, 1));
	// Two values take up index 0 and 1, so 2 is the first one that must be missing.
	EXPECT_FALSE(TypeParam::Has(message, 2));
}

TYPED_TEST(MessageFieldTest, ReplaceChangesOnlyThatValue)
{
	BMessage message(kCode);
	// The same value goes in twice, so a replace that hit the wrong index, or both, would show up
	// in the checks on 0 and 1.
	TypeParam::Add(message, TypeParam::First());
	TypeParam::Add(message, TypeParam::First());

	ASSERT_EQ(TypeParam::Replace(message, 1, TypeParam::Second()), B_OK);

	this->ExpectValue(message, 0, TypeParam::First());
	this->ExpectValue(message, 1, TypeParam::Second());
	// Replacing one past the end does not append. A name that exists with too few values gives
	// B_BAD_INDEX, while an unknown name gives B_NAME_NOT_FOUND.
	EXPECT_EQ(TypeParam::Replace(message, 2, TypeParam::Second()), B_BAD_INDEX);
	BMessage empty;
	EXPECT_EQ(TypeParam::Replace(empty, 0, TypeParam::Second()), B_NAME_NOT_FOUND);
}

TYPED_TEST(MessageFieldTest, MissingNameWrongTypeAndBadIndexAreTold)
{
	BMessage message(kCode);
	typename TypeParam::Value value{};
	EXPECT_EQ(TypeParam::Find(message, &value), B_NAME_NOT_FOUND);

	TypeParam::Add(message, TypeParam::First());
	EXPECT_EQ(TypeParam::Find(message, 1, &value), B_BAD_INDEX);
	EXPECT_EQ(TypeParam::Find(message, -1, &value), B_BAD_INDEX);

	const void* data;
	ssize_t size;
	// None of the twelve types is B_RAW_TYPE, so this asks for the wrong type in every instance of
	// the test.
	EXPECT_EQ(message.FindData(kName, B_RAW_TYPE, &data, &size), B_BAD_TYPE);
	char byte = 0;
	// A name holds values of one type only: the first value added fixes it, and later ones of
	// another type are refused.
	EXPECT_EQ(message.AddData(kName, B_RAW_TYPE, &byte, 1), B_BAD_TYPE);
	// The accessor must be one for a different type than the field's. FindInt32 serves for all but
	// the int32 field itself, which is read as a string instead.
	if (TypeParam::kType == B_INT32_TYPE) {
		const char* string;
		EXPECT_EQ(message.FindString(kName, &string), B_BAD_TYPE);
	} else {
		int32 number;
		EXPECT_EQ(message.FindInt32(kName, &number), B_BAD_TYPE);
	}
}

TYPED_TEST(MessageFieldTest, CopyIsIndependentOfTheOriginal)
{
	BMessage original(kCode);
	TypeParam::Add(original, TypeParam::First());

	// The copy constructor and the assignment operator are tried separately, each followed by a
	// change to the new message. A buffer shared with the original would let that change show
	// through.
	BMessage copy(original);
	ASSERT_EQ(TypeParam::Replace(copy, 0, TypeParam::Second()), B_OK);
	BMessage assigned;
	assigned = original;
	TypeParam::Add(assigned, TypeParam::Second());

	this->ExpectValue(original, 0, TypeParam::First());
	EXPECT_FALSE(TypeParam::Has(original, 1));
	this->ExpectValue(copy, 0, TypeParam::Second());
	this->ExpectValue(assigned, 1, TypeParam::Second());
}

TYPED_TEST(MessageFieldTest, FlattenAndUnflattenGiveTheSameValues)
{
	BMessage message('flat');
	TypeParam::Add(message, TypeParam::First());
	TypeParam::Add(message, TypeParam::Second());
	std::vector<char> flat = Flat(message);

	BMessage sized;
	ASSERT_EQ(sized.Unflatten(flat.data(), flat.size()), B_OK);
	BMessage unsized;
	// This overload is given no length and has to work out from the data itself where the message
	// ends.
	ASSERT_EQ(unsized.Unflatten(flat.data()), B_OK);

	for (const BMessage* restored : {&sized, &unsized}) {
		// A four-character constant has type int, so it is cast to compare with the unsigned code
		// without a sign mismatch.
		EXPECT_EQ(restored->what, (uint32)'flat');
		this->ExpectValue(*restored, 0, TypeParam::First());
		this->ExpectValue(*restored, 1, TypeParam::Second());
	}
}

TYPED_TEST(MessageFieldTest, PrintToStreamShowsTypeAndValue)
{
	BMessage message(kCode);
	TypeParam::Add(message, TypeParam::First());

	std::string printed = CaptureStdout([&] { message.PrintToStream(); });

	// A code of 1 is not made of printable characters, so only its hexadecimal form appears, with
	// no quoted form before it.
	EXPECT_EQ(printed, "BMessage(0x00000001) {\n    v = " + TypeParam::Printed() + "\n}\n");
}

// --- Fields of mixed types ---

TEST(MessageDump, ContinuesTheCallersLineAndListsEveryValue)
{
	// The quoted code and the number in the expected text are the same value: L, n, c and h are
	// 0x4c, 0x6e, 0x63 and 0x68.
	BMessage message('Lnch');
	message.AddInt64("when", 1234);
	message.AddPointer("source", reinterpret_cast<void*>(0x55d0c0a0));
	message.AddInt32("be:value", 0);
	// A second value under the name makes the dump number them, be:value[0] and be:value[1]; names
	// with a single value are printed without an index.
	message.AddInt32("be:value", 1);
	// Stays empty, to show that an empty nested message closes on its own line as { }.
	BMessage reply('_RPY');
	message.AddMessage("reply", &reply);
	BMessage sub(kCode);
	sub.AddBool("on", false);
	BMessage deepest('deep');
	deepest.AddFloat("f", 0.5f);
	sub.AddMessage("deepest", &deepest);
	message.AddMessage("sub", &sub);
	char raw[] = {1, 2, 3};
	message.AddData("raw", B_RAW_TYPE, raw, sizeof(raw));

	std::string printed = CaptureStdout([&] {
		// Ends without a newline on purpose: the dump must carry on from the caller's text in the
		// same stream and add no line break or indent before its first line.
		printf("Performing....:  ");
		message.PrintToStream();
	});

	EXPECT_EQ(printed,
		"Performing....:  BMessage('Lnch') 0x4c6e6368 {\n"
		"    when = int64(1234)\n"
		"    source = pointer(0x55d0c0a0)\n"
		"    be:value[0] = int32(0)\n"
		"    be:value[1] = int32(1)\n"
		"    reply = BMessage('_RPY') 0x5f525059 { }\n"
		"    sub = BMessage(0x00000001) {\n"
		"        on = bool(false)\n"
		"        deepest = BMessage('deep') 0x64656570 {\n"
		"            f = float(0.5)\n"
		"        }\n"
		"    }\n"
		"    raw = data('RAWT', 3 bytes: 01 02 03)\n"
		"}\n");
}

TEST(MessageDump, EmptyMessageIsOneLine)
{
	struct Case {
		uint32 what;
		const char* printed;
	};
	// The quoted form is used only if all four bytes are printable. 0x41424300 is A, B, C and a
	// zero byte, and 0x7f414243 begins with the DEL control character, so both appear as plain
	// numbers.
	const Case cases[] = {
		{'_QRQ', "BMessage('_QRQ') 0x5f515251 { }\n"},
		{0, "BMessage(0x00000000) { }\n"},
		{0x41424300, "BMessage(0x41424300) { }\n"}, // last byte not printable
		{0x7f414243, "BMessage(0x7f414243) { }\n"},
	};
	for (const Case& c : cases) {
		BMessage message(c.what);
		EXPECT_EQ(CaptureStdout([&] { message.PrintToStream(); }), c.printed);
	}
}

// A dump must reach a pipe while the program goes on running, so that a log
// reader sees it before the program ends (or blocks in a modal alert).
TEST(MessageDump, ReachesAPipeBeforeTheProgramEnds)
{
	// The first pipe carries the child's standard output to the parent. The second only keeps the
	// child alive: it never carries a byte, and closing its write end is the signal to finish.
	int output[2];
	int hold[2];
	ASSERT_EQ(pipe(output), 0);
	ASSERT_EQ(pipe(hold), 0);
	// Text still buffered at the fork would exist in both processes, and the child's copy would go
	// into the pipe ahead of the dump.
	fflush(stdout);
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		dup2(output[1], STDOUT_FILENO);
		close(output[0]);
		// The child has to close its own copy of the write end, or its read below would never see
		// the end of the pipe and it would wait for ever.
		close(hold[1]);
		// A pipe is fully buffered; make sure nothing inherited says otherwise.
		setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
		// The dump is about fifty bytes, far below the 64 KiB buffer, so it cannot reach the pipe
		// merely because the buffer filled up.
		BMessage message('Lnch');
		message.AddInt32("x", 5);
		message.PrintToStream();
		char byte;
		// Blocks until the parent closes its end, when read returns 0. The child is therefore
		// still running while the parent collects the dump.
		while (read(hold[0], &byte, 1) > 0) {
		}
		// Unlike exit, this does not flush stdio, so a dump left in the buffer is lost instead of
		// arriving late. It also keeps the child from running on into the rest of the test
		// program.
		_exit(0);
	}
	// With the parent's copy closed, the child holds the last write end, so if the child dies
	// early the read below returns 0 instead of blocking.
	close(output[1]);
	close(hold[0]);

	const std::string expected = "BMessage('Lnch') 0x4c6e6368 {\n    x = int32(5)\n}\n";
	std::string got;
	// A pipe may hand over the text in pieces, so they are gathered until the expected length is
	// there.
	while (got.size() < expected.size()) {
		// Only a guard against hanging the suite: the child stays blocked
		// until we let it go, so the dump can only come from a flush.
		pollfd fd = {output[0], POLLIN, 0};
		// Waits up to 20 seconds for each piece. A timeout or an error ends the loop, and the
		// comparison further down then fails on the incomplete text.
		if (poll(&fd, 1, 20000) <= 0)
			break;
		char buffer[256];
		ssize_t n = read(output[0], buffer, sizeof(buffer));
		if (n <= 0)
			break;
		got.append(buffer, n);
	}
	// Must come before waitpid: the child ends only once this pipe is closed, so the other order
	// would leave the two waiting for each other.
	close(hold[1]);
	int status = 0;
	waitpid(child, &status, 0);
	close(output[0]);

	// Checked only after the child has been waited for and the pipes are closed, so a failure
	// leaves no process behind.
	EXPECT_EQ(got, expected);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// --- Removing and introspection ---

TEST(MessageFields, RemoveDataShiftsLaterValuesAndTheLastRemovesTheName)
{
	BMessage message;
	message.AddInt32("n", 10);
	message.AddInt32("n", 20);
	message.AddInt32("n", 30);
	message.AddString("s", "x");

	// Takes 20 out of 10, 20, 30. What is left is 10, 30, so 30 moves down to index 1 and index 2
	// no longer exists.
	ASSERT_EQ(message.RemoveData("n", 1), B_OK);
	int32 value;
	ASSERT_EQ(message.FindInt32("n", 1, &value), B_OK);
	EXPECT_EQ(value, 30);
	EXPECT_EQ(message.RemoveData("n", 2), B_BAD_INDEX);
	EXPECT_EQ(message.RemoveData("missing"), B_NAME_NOT_FOUND);

	ASSERT_EQ(message.RemoveData("n", 0), B_OK);
	// Index 0 again, because 30 moved there when 10 went. This removes the last value, and the
	// name goes with it.
	ASSERT_EQ(message.RemoveData("n", 0), B_OK);
	EXPECT_EQ(message.GetInfo("n", nullptr), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 1);

	EXPECT_EQ(message.RemoveName("s"), B_OK);
	EXPECT_EQ(message.RemoveName("s"), B_NAME_NOT_FOUND);
	EXPECT_TRUE(message.IsEmpty());
}

TEST(MessageFields, MakeEmptyKeepsTheCode)
{
	BMessage message('abcd');
	message.AddInt32("a", 1);
	message.AddRect("r", BRect());
	message.MakeEmpty();
	EXPECT_TRUE(message.IsEmpty());
	EXPECT_EQ(message.what, (uint32)'abcd');
	// The name held an int32 before. Adding a string under it works only if emptying the message
	// also forgot the type of the name.
	EXPECT_EQ(message.AddString("a", "now a string"), B_OK);
}

TEST(MessageFields, GetInfoByTypeWalksNamesInAddingOrder)
{
	BMessage message;
	message.AddInt32("first", 1);
	message.AddString("label", "x");
	message.AddInt32("second", 2);
	message.AddInt32("second", 3);

	struct Case {
		type_code type;
		int32 index;
		status_t status;
		const char* name;
		int32 count;
	};
	// The index counts names of the wanted type, not values: "second" is number 1 among the int32
	// names and is listed once, with a count of 2. An index out of range gives B_BAD_INDEX, and a
	// type that no field has gives B_BAD_TYPE.
	const Case cases[] = {
		{B_INT32_TYPE, 0, B_OK, "first", 1},
		{B_INT32_TYPE, 1, B_OK, "second", 2},
		{B_INT32_TYPE, 2, B_BAD_INDEX, nullptr, 0},
		{B_ANY_TYPE, 1, B_OK, "label", 1},
		{B_RECT_TYPE, 0, B_BAD_TYPE, nullptr, 0},
		{B_STRING_TYPE, -1, B_BAD_INDEX, nullptr, 0},
	};
	for (const Case& c : cases) {
		char* name = nullptr;
		type_code type = 0;
		int32 count = 0;
		ASSERT_EQ(message.GetInfo(c.type, c.index, &name, &type, &count), c.status)
			<< "index " << c.index;
		// On failure only the status is compared; the output arguments are not looked at.
		if (c.status != B_OK)
			continue;
		EXPECT_STREQ(name, c.name);
		EXPECT_EQ(count, c.count);
	}
	EXPECT_EQ(message.CountNames(B_INT32_TYPE), 2);
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 3);
	EXPECT_EQ(message.CountNames(B_POINT_TYPE), 0);
}

TEST(MessageFields, RawDataKeepsBytesAndFixedSizeIsEnforced)
{
	BMessage message;
	const char four[4] = {1, 2, 3, 4};
	const char two[2] = {9, 8};
	ASSERT_EQ(message.AddData("fixed", B_RAW_TYPE, four, 4), B_OK);
	// Unless told otherwise, AddData makes the field fixed in size, so the first value's four
	// bytes bind the later ones. The false passed for "loose" lifts that.
	EXPECT_EQ(message.AddData("fixed", B_RAW_TYPE, two, 2), B_BAD_VALUE);
	ASSERT_EQ(message.AddData("loose", B_RAW_TYPE, four, 4, false), B_OK);
	ASSERT_EQ(message.AddData("loose", B_RAW_TYPE, two, 2, false), B_OK);

	const void* data;
	ssize_t size;
	ASSERT_EQ(message.FindData("loose", B_RAW_TYPE, 1, &data, &size), B_OK);
	ASSERT_EQ(size, 2);
	EXPECT_EQ(memcmp(data, two, 2), 0);
	// B_ANY_TYPE accepts whatever type is stored. The size shows that the refused two bytes did
	// not disturb the value already there.
	ASSERT_EQ(message.FindData("fixed", B_ANY_TYPE, 0, &data, &size), B_OK);
	EXPECT_EQ(size, 4);
}

TEST(MessageFields, ValuesTheTypedAccessorsCouldNotReadAreRefused)
{
	BMessage message;
	// Each value here breaks a rule of its type: three bytes are too few for an int32 or a
	// flattened message, the string has no terminating zero, and a bool of 2 is neither true nor
	// false.
	const char three[3] = {0};
	const char notTerminated[2] = {'a', 'b'};
	const char two = 2;
	EXPECT_EQ(message.AddData("n", B_INT32_TYPE, three, 3), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("s", B_STRING_TYPE, notTerminated, 2), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("b", B_BOOL_TYPE, &two, 1), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("m", B_MESSAGE_TYPE, three, 3), B_BAD_VALUE);
	EXPECT_EQ(message.AddString(nullptr, "x"), B_BAD_VALUE);
	EXPECT_EQ(message.AddString("s", nullptr), B_BAD_VALUE);
	// A refused value must not leave its name behind as an empty field.
	EXPECT_TRUE(message.IsEmpty());
}

TEST(MessageFields, GettersFallBackToTheDefault)
{
	BMessage message;
	message.AddInt32("n", 5);
	message.AddString("s", "text");
	EXPECT_EQ(message.GetInt32("n", -1), 5);
	// The name exists but holds a string. A getter treats a wrong type like a missing name and
	// returns the default, so a caller cannot tell the two apart.
	EXPECT_EQ(message.GetInt32("s", -1), -1);
	EXPECT_EQ(message.GetInt32("missing", -1), -1);
	EXPECT_STREQ(message.GetString("s", "none"), "text");
	EXPECT_STREQ(message.GetString("n", "none"), "none");
	EXPECT_EQ(message.GetRect("r", BRect(1, 2, 3, 4)), BRect(1, 2, 3, 4));
}

// --- Nested messages ---

TEST(MessageNesting, CopiesAreDeep)
{
	BMessage inner('innr');
	inner.AddInt32("x", 1);
	BMessage outer('outr');
	outer.AddMessage("inner", &inner);

	BMessage copy(outer);
	inner.ReplaceInt32("x", 2);
	// The outer message has its own copy, so changing inner alone would not reach it; the new
	// version has to be put in explicitly.
	outer.ReplaceMessage("inner", &inner);
	BMessage found;
	ASSERT_EQ(copy.FindMessage("inner", &found), B_OK);
	// What was found is a copy as well. The 3 written here must not get back into the message it
	// came from, which the second find checks.
	found.ReplaceInt32("x", 3);

	BMessage again;
	ASSERT_EQ(copy.FindMessage("inner", &again), B_OK);
	EXPECT_EQ(again.what, (uint32)'innr');
	EXPECT_EQ(again.GetInt32("x", 0), 1);
	ASSERT_EQ(outer.FindMessage("inner", &again), B_OK);
	EXPECT_EQ(again.GetInt32("x", 0), 2);
}

// Wraps a message in another one until the add is refused, then checks that the deepest nesting
// that was accepted can still be read back.
TEST(MessageNesting, DepthIsLimitedSoFlattenedDataStaysReadable)
{
	BMessage chain('leaf');
	int levels = 0;
	for (; levels < 100; levels++) {
		BMessage outer('node');
		if (outer.AddMessage("child", &chain) != B_OK)
			break;
		// Reached only when the add succeeded, so chain is always the deepest message accepted so
		// far and the refused wrapper is dropped.
		chain = outer;
	}
	// The leaf goes into 64 wrappers, one inside the other, and the 65th add fails. The loop's
	// bound of 100 merely stops the test if there were no limit.
	EXPECT_EQ(levels, 64);
	std::vector<char> flat = Flat(chain);
	BMessage restored;
	EXPECT_EQ(restored.Unflatten(flat.data(), flat.size()), B_OK);
}

// --- Flattened data that is not a message ---

BMessage RichMessage()
{
	// Combines the layouts a reader has to cope with: two values under one name, a string of
	// variable length, a fixed-size structure and a nested message.
	BMessage message('rich');
	message.AddInt32("n", 1);
	message.AddInt32("n", 2);
	message.AddString("s", "text");
	message.AddRect("r", BRect(1, 2, 3, 4));
	BMessage inner('innr');
	inner.AddString("t", "inside");
	message.AddMessage("m", &inner);
	return message;
}

// Expects a message made with the code 'keep' and a single int32 of 42 named "kept". The count of
// names also catches fields that a failed read left half added.
void ExpectUnchanged(const BMessage& message)
{
	EXPECT_EQ(message.what, (uint32)'keep');
	EXPECT_EQ(message.GetInt32("kept", 0), 42);
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 1);
}

TEST(MessageUnflatten, EveryTruncationIsRefusedAndLeavesTheMessageAlone)
{
	std::vector<char> flat = Flat(RichMessage());
	// Covers each length from 0 up to one byte short of the whole, so a cut falls inside every
	// header, name and value.
	for (size_t length = 0; length < flat.size(); length++) {
		BMessage message('keep');
		message.AddInt32("kept", 42);
		// A copy of exactly that length, so that reading past it is caught.
		std::vector<char> cut(flat.begin(), flat.begin() + length);
		ASSERT_NE(message.Unflatten(cut.data(), cut.size()), B_OK) << "length " << length;
		ExpectUnchanged(message);
	}
}

TEST(MessageUnflatten, CorruptedBytesNeverBreakTheReader)
{
	std::vector<char> flat = Flat(RichMessage());
	// Values at the edges: zero, one, the largest positive signed byte, the sign bit alone and all
	// bits set. Put into a count or a length, they make it vanish, grow huge or turn negative.
	const char patterns[] = {0, 1, 0x7f, (char)0x80, (char)0xff};
	for (size_t at = 0; at < flat.size(); at++) {
		for (char pattern : patterns) {
			std::vector<char> bad = flat;
			bad[at] = pattern;
			BMessage message;
			// Either outcome is allowed, because a changed byte may sit in plain data and still
			// leave a valid message. Only what was accepted is tested further.
			if (message.Unflatten(bad.data(), bad.size()) != B_OK)
				continue;
			// Whatever was accepted must be usable.
			std::vector<char> again = Flat(message);
			BMessage reread;
			EXPECT_EQ(reread.Unflatten(again.data(), again.size()), B_OK);
			// Printing walks through all the fields and nested messages once more. The text is
			// captured only to keep it out of the test's output and is then dropped.
			CaptureStdout([&] { message.PrintToStream(); });
		}
	}
}

TEST(MessageUnflatten, GarbageIsRefused)
{
	std::vector<std::vector<char>> inputs = {
		{},
		{'T', 'V', 'K'},
		std::vector<char>(64, 0),
		std::vector<char>(64, (char)0xff),
	};
	std::vector<char> text(100, 'a');
	inputs.push_back(text);
	std::vector<char> trailing = Flat(RichMessage());
	// A valid message with one byte too many: the length given must match the message exactly, not
	// merely be large enough.
	trailing.push_back(0);
	inputs.push_back(trailing);

	for (const std::vector<char>& input : inputs) {
		BMessage message('keep');
		message.AddInt32("kept", 42);
		EXPECT_NE(message.Unflatten(input.data(), input.size()), B_OK) << input.size() << " bytes";
		ExpectUnchanged(message);
	}
	BMessage message;
	std::vector<char> zeros(64, 0);
	// The overload without a length cannot be told where the buffer ends, so it has to refuse this
	// from the contents alone.
	EXPECT_EQ(message.Unflatten(zeros.data()), B_BAD_VALUE);
	EXPECT_EQ(message.Unflatten(nullptr, 0), B_BAD_VALUE);
}

TEST(MessageFlatten, RefusesABufferThatIsTooSmall)
{
	BMessage message = RichMessage();
	// Exactly one byte short, the closest size that must still be refused.
	std::vector<char> buffer(message.FlattenedSize() - 1);
	EXPECT_EQ(message.Flatten(buffer.data(), buffer.size()), B_BAD_VALUE);
}

} // namespace
