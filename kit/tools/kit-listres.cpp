// SPDX-License-Identifier: MIT
// kit-listres FILE: lists the resources an executable carries.
//
// Reads the ELF file's section headers, finds the resource section and prints
// one line per resource: its name, its type as four characters, its id and its
// data (text quoted, numbers in decimal, anything else as hex). A file without
// the section has no resources. The layout of the section is described in
// resources/ResourceFormat.h. Exit status 1 when the file cannot be read or is
// not a well-formed 64-bit ELF file with a well-formed resource section.

#include "resources/ResourceFormat.h"

#include <elf.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace format = kit::resources;

// A failure with the message the user sees.
struct Failure {
	std::string message;
};

// Bounds-checked little-endian reads from a byte range.
class Bytes {
public:
	explicit Bytes(std::string_view data)
		: fData(data)
	{
	}

	size_t Size() const { return fData.size(); }

	bool Has(uint64_t offset, uint64_t length) const
	{
		// Compares by subtraction, since offset + length could wrap around in 64 bits. With 100
		// bytes, offset 96 and length 8 fail because 8 > 100 - 96.
		return offset <= fData.size() && length <= fData.size() - offset;
	}

	// The result is a view into the same bytes, not a copy, so the file's data must outlive it.
	// Read goes through here too, so an offset out of range ends in a Failure that names `what`.
	std::string_view Slice(uint64_t offset, uint64_t length, const char* what) const
	{
		if (!Has(offset, length))
			throw Failure{std::string(what) + " lies outside the file"};
		return fData.substr(offset, length);
	}

	uint64_t Read(uint64_t offset, unsigned width, const char* what) const
	{
		std::string_view field = Slice(offset, width, what);
		// Starts at the last byte, the most significant one: the bytes 34 12 give 0x12, then
		// 0x1234. The result holds a width of at most 8.
		uint64_t value = 0;
		for (unsigned i = width; i-- > 0;)
			value = (value << 8) | static_cast<unsigned char>(field[i]);
		return value;
	}

	uint32_t U32(uint64_t offset, const char* what) const
	{
		return static_cast<uint32_t>(Read(offset, 4, what));
	}

private:
	std::string_view fData;
};

// Offset and size are as the section header states them; they are checked against the file only
// when Contents slices the section.
struct Section {
	uint64_t offset;
	uint64_t size;
	uint32_t type;
};

// Finds a section by name in a 64-bit little-endian ELF file.
class ElfFile {
public:
	explicit ElfFile(std::string_view data)
		: fBytes(data)
	{
		// Checked first because the other methods rely on it: SectionCount divides by the entry
		// size, which is known to be nonzero only after this.
		CheckHeader();
	}

	std::optional<Section> FindSection(std::string_view name) const
	{
		uint64_t count = SectionCount();
		if (count == 0)
			return std::nullopt;
		Section names = SectionAt(NameTableIndex(count), count, "section name table");
		// A SHT_NOBITS section takes no room in the file, so its offset and size do not describe
		// readable bytes.
		if (names.type == SHT_NOBITS)
			throw Failure{"the section name table has no data"};
		for (uint64_t i = 0; i < count; ++i) {
			Section section = SectionAt(i, count, "section header");
			// The name offset is the first field of a section header, so it is read at the
			// header's own start.
			uint32_t nameOffset = fBytes.U32(HeaderOffset(i), "section header");
			if (SectionName(names, nameOffset) == name)
				return section;
		}
		return std::nullopt;
	}

	std::string_view Contents(const Section& section, const char* what) const
	{
		return fBytes.Slice(section.offset, section.size, what);
	}

private:
	void CheckHeader() const
	{
		// The order matters: the identification bytes must exist before class and byte order are
		// read, and the whole header before e_shoff and e_shentsize are.
		if (!fBytes.Has(0, EI_NIDENT)
			|| std::memcmp(fBytes.Slice(0, SELFMAG, "").data(), ELFMAG, SELFMAG) != 0)
			throw Failure{"not an ELF file"};
		if (fBytes.Read(EI_CLASS, 1, "") != ELFCLASS64)
			throw Failure{"not a 64-bit ELF file"};
		if (fBytes.Read(EI_DATA, 1, "") != ELFDATA2LSB)
			throw Failure{"not a little-endian ELF file"};
		if (!fBytes.Has(0, sizeof(Elf64_Ehdr)))
			throw Failure{"the ELF header is cut short"};
		// Larger entries are accepted, since HeaderOffset steps by the stated size.
		if (ShOff() != 0 && ShEntSize() < sizeof(Elf64_Shdr))
			throw Failure{"section headers are smaller than an ELF64 section header"};
	}

	uint64_t ShOff() const { return fBytes.Read(offsetof(Elf64_Ehdr, e_shoff), 8, "ELF header"); }
	uint64_t ShEntSize() const
	{
		return fBytes.Read(offsetof(Elf64_Ehdr, e_shentsize), 2, "ELF header");
	}

	uint64_t HeaderOffset(uint64_t index) const
	{
		// Bounded by the checks in SectionAt: index < count and the whole
		// table lies inside the file, so this cannot overflow.
		return ShOff() + index * ShEntSize();
	}

	// Section counts past 0xff00 live in the first section header.
	uint64_t SectionCount() const
	{
		if (ShOff() == 0)
			return 0;
		uint64_t count = fBytes.Read(offsetof(Elf64_Ehdr, e_shnum), 2, "ELF header");
		if (count == 0)
			count = fBytes.Read(ShOff() + offsetof(Elf64_Shdr, sh_size), 8, "first section header");
		uint64_t entry = ShEntSize();
		// Dividing first keeps count * entry from overflowing: once the first test passes, the
		// product is at most the file size.
		if (count > fBytes.Size() / entry || !fBytes.Has(ShOff(), count * entry))
			throw Failure{"the section header table lies outside the file"};
		return count;
	}

	uint64_t NameTableIndex(uint64_t count) const
	{
		uint64_t index = fBytes.Read(offsetof(Elf64_Ehdr, e_shstrndx), 2, "ELF header");
		// SHN_XINDEX marks an index too large for e_shstrndx; the real one is in sh_link of the
		// first header.
		if (index == SHN_XINDEX && count > 0)
			index = fBytes.U32(ShOff() + offsetof(Elf64_Shdr, sh_link), "first section header");
		if (index == SHN_UNDEF || index >= count)
			throw Failure{"the file has no section name table"};
		return index;
	}

	Section SectionAt(uint64_t index, uint64_t count, const char* what) const
	{
		if (index >= count)
			throw Failure{std::string(what) + " index is out of range"};
		uint64_t at = HeaderOffset(index);
		return Section{
			fBytes.Read(at + offsetof(Elf64_Shdr, sh_offset), 8, what),
			fBytes.Read(at + offsetof(Elf64_Shdr, sh_size), 8, what),
			fBytes.U32(at + offsetof(Elf64_Shdr, sh_type), what),
		};
	}

	std::string_view SectionName(const Section& names, uint32_t offset) const
	{
		std::string_view table = Contents(names, "the section name table");
		if (offset >= table.size())
			throw Failure{"a section name lies outside the section name table"};
		// The offset is where a NUL-terminated name starts. The search for the NUL stays within
		// the table, so an unterminated last name fails instead of running on into other bytes.
		std::string_view rest = table.substr(offset);
		size_t end = rest.find('\0');
		if (end == std::string_view::npos)
			throw Failure{"a section name is not terminated"};
		return rest.substr(0, end);
	}

	Bytes fBytes;
};

// name and data are views into the file's bytes, which List keeps until it has printed them.
struct Resource {
	uint32_t type;
	int32_t id;
	std::string_view name;
	std::string_view data;
};

uint64_t AlignUp(uint64_t value)
{
	// Integer division drops the remainder: were the alignment 8, 13 would give 20 / 8 * 8 = 16,
	// and 16 would stay 16.
	return (value + format::kAlignment - 1) / format::kAlignment * format::kAlignment;
}

// Reads the blocks of a resource section; zero bytes between them are padding.
std::vector<Resource> ParseResources(std::string_view section)
{
	Bytes bytes(section);
	std::vector<Resource> resources;
	uint64_t at = 0;
	while (at < bytes.Size()) {
		if (section[at] == '\0') {
			++at;
			continue;
		}
		if (!bytes.Has(at, format::kBlockHeaderSize))
			throw Failure{"a resource block header is cut short"};
		if (std::memcmp(bytes.Slice(at, 4, "").data(), format::kMagic, 4) != 0)
			throw Failure{"bad magic in a resource block at offset " + std::to_string(at)};
		uint32_t version = bytes.U32(at + 4, "");
		if (version != format::kVersion)
			throw Failure{"resource block version " + std::to_string(version) + " is unknown"};
		uint32_t count = bytes.U32(at + 8, "");
		uint32_t size = bytes.U32(at + 12, "");
		// The size must cover at least the header, so `at` moves on with each block, and it may
		// not reach past the section.
		if (size < format::kBlockHeaderSize || !bytes.Has(at, size))
			throw Failure{"a resource block is larger than its section"};
		// Entries are checked against this block alone, so one cannot run into the next block.
		Bytes block(bytes.Slice(at, size, "resource block"));
		uint64_t entry = format::kBlockHeaderSize;
		// A count larger than the entries present ends at the first header that does not fit.
		for (uint32_t i = 0; i < count; ++i) {
			if (!block.Has(entry, format::kEntryHeaderSize))
				throw Failure{"resource " + std::to_string(resources.size() + 1) + " is cut short"};
			uint32_t nameSize = block.U32(entry + 8, "");
			uint32_t dataSize = block.U32(entry + 12, "");
			uint64_t body = entry + format::kEntryHeaderSize;
			// Widened before adding, as two 32-bit sizes can sum past 32 bits.
			if (!block.Has(body, uint64_t(nameSize) + dataSize))
				throw Failure{"resource " + std::to_string(resources.size() + 1)
					+ " is larger than its block"};
			resources.push_back(Resource{
				block.U32(entry, ""),
				static_cast<int32_t>(block.U32(entry + 4, "")),
				block.Slice(body, nameSize, ""),
				block.Slice(body + nameSize, dataSize, ""),
			});
			// May land past the block's end after the last entry; that matters only if another is
			// expected, and then Has fails.
			entry = AlignUp(body + nameSize + dataSize);
		}
		at = AlignUp(at + size);
	}
	return resources;
}

std::string Quote(std::string_view text)
{
	std::string out = "\"";
	for (char c : text) {
		// Unsigned, so that bytes from 0x80 up, such as those of UTF-8 text, are not taken for
		// control characters and pass unchanged.
		unsigned char byte = static_cast<unsigned char>(c);
		if (c == '"' || c == '\\') {
			out += '\\';
			out += c;
		} else if (c == '\n') {
			out += "\\n";
		} else if (c == '\t') {
			out += "\\t";
		} else if (byte < 0x20 || byte == 0x7f) {
			char hex[5];
			std::snprintf(hex, sizeof hex, "\\x%02x", byte);
			out += hex;
		} else {
			out += c;
		}
	}
	return out + "\"";
}

std::string Hex(std::string_view data)
{
	if (data.empty())
		return "(empty)";
	std::string out;
	for (char c : data) {
		char pair[3];
		// Without the cast a negative char would be sign-extended: 0x80 would print as ffffff80,
		// cut to ff.
		std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
		out += pair;
	}
	return out;
}

std::string TypeCode(uint32_t type)
{
	std::string code;
	// Highest byte first: 0x41424344 gives 'ABCD'. Bytes outside printable ASCII become '?', so
	// different types can look the same.
	for (int shift = 24; shift >= 0; shift -= 8) {
		char c = static_cast<char>((type >> shift) & 0xff);
		code += (c >= ' ' && c <= '~') ? c : '?';
	}
	return "'" + code + "'";
}

// Text types keep one terminating NUL, which is not shown; text without one
// is shown as hex, since it is not what the type promises.
std::string DescribeData(const Resource& resource)
{
	bool isText = resource.type == format::kStringType || resource.type == format::kMimeStringType;
	if (isText && !resource.data.empty() && resource.data.back() == '\0')
		return Quote(resource.data.substr(0, resource.data.size() - 1));
	// Only exactly four bytes are read as a number; any other size is shown as hex.
	if (resource.type == format::kInt32Type && resource.data.size() == 4) {
		Bytes bytes(resource.data);
		return std::to_string(static_cast<int32_t>(bytes.U32(0, "")));
	}
	return Hex(resource.data);
}

std::string ReadFile(const char* path)
{
	std::ifstream file(path, std::ios::binary);
	if (!file)
		throw Failure{std::strerror(errno)};
	std::ostringstream contents;
	contents << file.rdbuf();
	if (file.bad())
		throw Failure{"read error"};
	return contents.str();
}

int List(const char* path)
{
	// The section, names and data below all point into this string, so it must live to the end of
	// the function.
	std::string data = ReadFile(path);
	ElfFile elf(data);
	std::optional<Section> section = elf.FindSection(format::kSectionName);
	if (!section) {
		std::printf("no resources\n");
		return 0;
	}
	if (section->type == SHT_NOBITS)
		throw Failure{"the resource section has no data"};
	// The whole section is parsed before any resource is printed, so a malformed one gives an
	// error and no partial list.
	std::vector<Resource> resources =
		ParseResources(elf.Contents(*section, "the resource section"));
	if (resources.empty()) {
		std::printf("no resources\n");
		return 0;
	}
	for (const Resource& resource : resources) {
		// Quote has turned NULs into \x00, so c_str() does not cut a name short.
		std::printf("%s  %s  %d  %s\n", Quote(resource.name).c_str(),
			TypeCode(resource.type).c_str(), resource.id, DescribeData(resource).c_str());
	}
	return 0;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: kit-listres FILE\n");
		return 1;
	}
	// A file of either name is still listed as ./--help.
	if (std::strcmp(argv[1], "--help") == 0) {
		std::printf("usage: kit-listres FILE\nLists the resources FILE carries, one a line.\n");
		return 0;
	}
	if (std::strcmp(argv[1], "--version") == 0) {
		std::printf("kit-listres %s\n", TVK_VERSION);
		return 0;
	}
	try {
		return List(argv[1]);
	} catch (const Failure& failure) {
		std::fprintf(stderr, "kit-listres: %s: %s\n", argv[1], failure.message.c_str());
		return 1;
	}
}
