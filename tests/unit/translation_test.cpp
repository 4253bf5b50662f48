// SPDX-License-Identifier: MIT
// ctest-label: threads
// BBitmap's geometry and limits, and BTranslationUtils::GetBitmap on image
// files the test writes itself: good files of each format decode to the right
// pixels, bad or hostile paths and files give NULL without crashing or
// blocking.
#include <Bitmap.h>
#include <TranslationUtils.h>

#include <gtest/gtest.h>
#include <png.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A whole image file, or part of one, held in memory. The builders below return it, WriteFile puts
// it on disk, and an empty value from Png, Jpeg or JpegWithSize means the fixture could not be
// made.
typedef std::vector<uint8> Bytes;

struct Rgb {
	uint8 r, g, b;
};

// -- The picture most fixtures hold ------------------------------------------

// Odd sizes, so every row of every depth needs padding.
constexpr int kWidth = 11;
constexpr int kHeight = 5;

// Channels that differ from each other, so a swapped channel shows.
const Rgb kColours[8] = {
	{0x00, 0x00, 0x00},
	{0xff, 0xff, 0xff},
	{0xff, 0x00, 0x00},
	{0x00, 0xff, 0x00},
	{0x00, 0x00, 0xff},
	{0x12, 0x34, 0x56},
	{0xfe, 0x80, 0x01},
	{0x7f, 0x00, 0xc3},
};

// Each row starts three colours further on than the row above, so a flipped or sheared image
// shows. With 8 colours the five rows start at 0, 3, 6, 1 and 4; with 5 colours they start at 0,
// 3, 1, 4 and 2.
int IndexAt(int x, int y, int colours)
{
	return (x + 3 * y) % colours;
}

// The picture with the full palette. A palette image written with 8 colours shows exactly this
// too, so either kind of file can be compared with it.
Rgb ColourAt(int x, int y)
{
	return kColours[IndexAt(x, y, 8)];
}

// -- Writers for the formats ------------------------------------------------

void PutLE16(Bytes& out, uint32 v)
{
	out.push_back(uint8(v));
	out.push_back(uint8(v >> 8));
}

// Low half first, then the high half, each low byte first: 0x00010002 is stored as 02 00 01 00.
void PutLE32(Bytes& out, uint32 v)
{
	PutLE16(out, v & 0xffff);
	PutLE16(out, v >> 16);
}

// These go unchanged into the compression field of the header, so the BMP format fixes their
// values.
enum { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2 };

// The fields of a BMP file; pixels is the stored pixel data as is.
struct Bmp {
	int32 width = kWidth;
	int32 height = kHeight; // negative: top-down
	uint16 depth = 24;
	uint32 compression = kBiRgb;
	std::vector<Rgb> palette;
	Bytes pixels;
};

// Lays out the 14-byte file header, the 40-byte info header, the palette and the pixels in that
// order. Other fixtures patch fields at fixed offsets: pixel offset at 10, info header size at 14,
// width at 18, height at 22, depth at 28, palette count at 46. Adding, dropping or reordering a
// field here would make them damage the wrong one.
Bytes BmpBytes(const Bmp& bmp)
{
	// Palette entries take four bytes each, so pixels start at 54 without a palette and at 54 + 8
	// * 4 = 86 with eight colours.
	uint32 offset = 14 + 40 + uint32(bmp.palette.size()) * 4;
	Bytes out = {'B', 'M'};
	PutLE32(out, offset + uint32(bmp.pixels.size()));
	PutLE32(out, 0);
	PutLE32(out, offset);
	PutLE32(out, 40);
	PutLE32(out, uint32(bmp.width));
	// A negative height goes through the cast as two's complement, which is how the format marks
	// rows stored top-down.
	PutLE32(out, uint32(bmp.height));
	PutLE16(out, 1);
	PutLE16(out, bmp.depth);
	PutLE32(out, bmp.compression);
	PutLE32(out, uint32(bmp.pixels.size()));
	PutLE32(out, 2835);
	PutLE32(out, 2835);
	PutLE32(out, uint32(bmp.palette.size()));
	PutLE32(out, 0);
	for (const Rgb& c : bmp.palette) {
		// Palette entries are stored blue first, with a fourth byte that is zero.
		out.insert(out.end(), {c.b, c.g, c.r, 0});
	}
	out.insert(out.end(), bmp.pixels.begin(), bmp.pixels.end());
	return out;
}

// The first entries of kColours; colours must not exceed 8, the length of that table.
std::vector<Rgb> Palette(int colours)
{
	return std::vector<Rgb>(kColours, kColours + colours);
}

// Uncompressed rows in file order, each padded to 4 bytes. Palette depths
// store IndexAt(colours); the others store ColourAt.
Bytes PackedRows(int width, int height, uint16 depth, bool topDown, int colours = 8)
{
	Bytes out;
	for (int row = 0; row < height; row++) {
		int y = topDown ? row : height - 1 - row;
		Bytes line;
		uint32 bits = 0;
		int used = 0;
		for (int x = 0; x < width; x++) {
			Rgb c = ColourAt(x, y);
			switch (depth) {
				case 1:
				case 4:
				case 8:
					// Earlier pixels move up, so the leftmost pixel ends in the highest bits of
					// the byte. At depth 4, indexes 1 and 2 give 0x12.
					bits = bits << depth | uint32(IndexAt(x, y, colours));
					used += depth;
					if (used == 8) {
						line.push_back(uint8(bits));
						bits = 0;
						used = 0;
					}
					break;
				case 16:
					// Five bits a channel with red on top and the highest bit clear: {0x7f, 0x00,
					// 0xc3} becomes 15 << 10 | 0 | 24 = 0x3c18, stored as 18 3c.
					PutLE16(line, uint32(c.r >> 3) << 10 | uint32(c.g >> 3) << 5 | (c.b >> 3));
					break;
				case 24:
					line.insert(line.end(), {c.b, c.g, c.r});
					break;
				case 32:
					// The fourth byte is zero on purpose: a decoder that took it for alpha would
					// give transparent pixels, while HasPicture expects opaque ones.
					line.insert(line.end(), {c.b, c.g, c.r, 0});
					break;
			}
		}
		// A row that ends inside a byte keeps its pixels in the high bits. At depth 1, 11 pixels
		// leave three bits over, which move up by 5. The true-colour depths leave used at 0 and
		// skip this.
		if (used > 0)
			line.push_back(uint8(bits << (8 - used)));
		// At 24 bits, 11 pixels take 33 bytes and are padded to 36.
		while (line.size() % 4 != 0)
			line.push_back(0);
		out.insert(out.end(), line.begin(), line.end());
	}
	return out;
}

// Bottom-up RLE8: the first stored row in absolute mode, the others as runs
// of one pixel, so both kinds of packet are decoded.
Bytes Rle8Rows(int width, int height, int colours)
{
	Bytes out;
	for (int y = height - 1; y >= 0; y--) {
		if (y == height - 1) {
			// A zero followed by a count opens an absolute packet of plain indexes. Its data must
			// fill whole 16-bit words, so 11 indexes are followed by one padding byte.
			out.insert(out.end(), {0, uint8(width)});
			for (int x = 0; x < width; x++)
				out.push_back(uint8(IndexAt(x, y, colours)));
			if (width % 2 != 0)
				out.push_back(0);
		} else {
			for (int x = 0; x < width; x++)
				out.insert(out.end(), {1, uint8(IndexAt(x, y, colours))});
		}
		// 0, 0 ends a row; the 0, 1 after the loop ends the bitmap.
		out.insert(out.end(), {0, 0});
	}
	out.insert(out.end(), {0, 1});
	return out;
}

// Bottom-up RLE4 in runs of two alternating pixels.
Bytes Rle4Rows(int width, int height, int colours)
{
	Bytes out;
	for (int y = height - 1; y >= 0; y--) {
		for (int x = 0; x < width; x += 2) {
			// An odd width leaves one pixel for the last run: 11 pixels become five runs of two
			// and one run of one, whose low half is an unused zero.
			int count = std::min(2, width - x);
			int second = count == 2 ? IndexAt(x + 1, y, colours) : 0;
			// The high four bits hold the first pixel and the low four the second. With 5 colours,
			// x = 2 on row 0 gives the bytes 2, 0x23.
			out.insert(out.end(), {uint8(count), uint8(IndexAt(x, y, colours) << 4 | second)});
		}
		out.insert(out.end(), {0, 0});
	}
	out.insert(out.end(), {0, 1});
	return out;
}

// The header's sign and the row order both come from topDown, so the file shows the same picture
// either way.
Bytes BmpPalette(uint16 depth, int colours, bool topDown = false)
{
	Bmp bmp;
	bmp.depth = depth;
	bmp.height = topDown ? -kHeight : kHeight;
	bmp.palette = Palette(colours);
	bmp.pixels = PackedRows(kWidth, kHeight, depth, topDown, colours);
	return BmpBytes(bmp);
}

// Width and height can be given so that the size limit can be probed with a real, complete file:
// 16384 x 1 must decode and 16385 x 1 must not.
Bytes BmpTrueColour(uint16 depth, bool topDown = false, int width = kWidth, int height = kHeight)
{
	Bmp bmp;
	bmp.depth = depth;
	bmp.width = width;
	bmp.height = topDown ? -height : height;
	bmp.pixels = PackedRows(width, height, depth, topDown);
	return BmpBytes(bmp);
}

// A compression other than kBiRle8 is treated as RLE4, so depth, header and stream agree.
Bytes BmpRle(uint32 compression, int colours)
{
	Bmp bmp;
	bmp.depth = compression == kBiRle8 ? 8 : 4;
	bmp.compression = compression;
	bmp.palette = Palette(colours);
	bmp.pixels = compression == kBiRle8 ? Rle8Rows(kWidth, kHeight, colours)
										: Rle4Rows(kWidth, kHeight, colours);
	return BmpBytes(bmp);
}

// libpng calls this for each piece of output it has ready, so the bytes are appended; the pointer
// is the one handed to png_set_write_fn.
void PngAppend(png_structp png, png_bytep data, png_size_t length)
{
	Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
	out->insert(out->end(), data, data + length);
}

// Nothing is buffered outside the vector, so there is nothing to flush.
void PngFlush(png_structp) {}

// An 8-bit RGB or RGBA PNG of ColourAt; the alpha channel, when there is
// one, makes every other pixel fully transparent.
Bytes Png(bool withAlpha, int width = kWidth, int height = kHeight)
{
	Bytes out;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	// libpng reports an error by jumping back to this point, so a failed write ends here and gives
	// an empty result.
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		return Bytes();
	}
	// The output function has to be in place before png_write_info, which writes the first bytes.
	png_set_write_fn(png, &out, PngAppend, PngFlush);
	png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
		withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
		PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	int channels = withAlpha ? 4 : 3;
	Bytes row(size_t(width) * channels);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			Rgb c = ColourAt(x, y);
			uint8* p = &row[size_t(x) * channels];
			p[0] = c.r;
			p[1] = c.g;
			p[2] = c.b;
			// Pixels where x + y is odd get alpha 0 but keep their colour in the file. A decoder
			// that blended or blanked them would fail the comparison with ColourAt.
			if (withAlpha)
				p[3] = (x + y) % 2 == 0 ? 255 : 0;
		}
		png_write_row(png, row.data());
	}
	// Completes the image data and writes the closing chunk; without it the file would be cut
	// short.
	png_write_end(png, nullptr);
	png_destroy_write_struct(&png, &info);
	return out;
}

// LZW codes packed least significant bit first, as GIF stores them.
class GifCodeWriter {
public:
	// Adds the code above the bits still waiting and moves out whole bytes. Between calls at most
	// 7 bits wait, so codes of up to 25 bits fit the 32-bit word. Putting 8 and then 3, four bits
	// each, gives the byte 0x38. The code must have no bits set above width, or they would mix
	// with the next one.
	void Put(uint32 code, int width)
	{
		fBits |= code << fUsed;
		fUsed += width;
		while (fUsed >= 8) {
			fBytes.push_back(uint8(fBits));
			fBits >>= 8;
			fUsed -= 8;
		}
	}
	// The last byte is filled up with zero bits. The waiting bits are not cleared, so this is
	// called once, after the last Put.
	Bytes Finish()
	{
		if (fUsed > 0)
			fBytes.push_back(uint8(fBits));
		return fBytes;
	}

private:
	Bytes fBytes;
	uint32 fBits = 0;
	int fUsed = 0;
};

// A GIF of ColourAt over the 8-colour palette. The LZW stream holds only
// literal codes, with a clear code every few pixels so the code width stays
// at 4 bits and no real compressor is needed.
Bytes Gif()
{
	Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
	PutLE16(out, kWidth);
	PutLE16(out, kHeight);
	out.insert(out.end(), {0xf2, 0, 0}); // global table of 2^(2+1) colours
	for (const Rgb& c : kColours)
		out.insert(out.end(), {c.r, c.g, c.b});
	// Starts the image descriptor: position 0, 0, then the full size, then a flags byte of 0 for
	// no local palette and no interlacing.
	out.push_back(0x2c);
	PutLE16(out, 0);
	PutLE16(out, 0);
	PutLE16(out, kWidth);
	PutLE16(out, kHeight);
	out.push_back(0);

	// With a minimum code size of 3, codes 0 to 7 are the colours, 8 clears the table, 9 ends the
	// stream, and codes start 4 bits wide.
	const uint32 clear = 8, end = 9;
	GifCodeWriter codes;
	int sinceClear = 0;
	for (int y = 0; y < kHeight; y++) {
		for (int x = 0; x < kWidth; x++) {
			// The first literal after a clear adds no table entry and the next three add 10, 11
			// and 12, so the table stays below the 16 entries at which codes widen to 5 bits. The
			// count starts at 0, so the stream also opens with a clear, as decoders expect.
			if (sinceClear % 4 == 0)
				codes.Put(clear, 4);
			codes.Put(uint32(IndexAt(x, y, 8)), 4);
			sinceClear++;
		}
	}
	codes.Put(end, 4);
	Bytes data = codes.Finish();

	out.push_back(3); // minimum code size
	// Image data is stored in blocks of at most 255 bytes, each after its length, and a zero
	// length ends them. The 55 pixels need 14 clears and one end code: 70 codes of 4 bits, or 35
	// bytes in a single block.
	for (size_t i = 0; i < data.size(); i += 255) {
		size_t n = std::min<size_t>(255, data.size() - i);
		out.push_back(uint8(n));
		out.insert(out.end(), data.begin() + long(i), data.begin() + long(i + n));
	}
	out.push_back(0);
	out.push_back(0x3b);
	return out;
}

// An uncompressed 24-bit TGA, bottom-up unless topDown.
Bytes Tga(bool topDown, int width = kWidth, int height = kHeight)
{
	// The first 12 bytes of the 18-byte header: no id text, no colour map, type 2 for uncompressed
	// true colour, and an origin of 0, 0. TGA has no magic number at its start, so a decoder has
	// to judge a file by these fields.
	Bytes out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
	PutLE16(out, uint32(width));
	PutLE16(out, uint32(height));
	out.push_back(24);
	// Bit 0x20 says that the first stored row is the top one. Unlike in BMP, rows are not padded.
	out.push_back(topDown ? 0x20 : 0x00);
	for (int row = 0; row < height; row++) {
		int y = topDown ? row : height - 1 - row;
		for (int x = 0; x < width; x++) {
			Rgb c = ColourAt(x, y);
			out.insert(out.end(), {c.b, c.g, c.r});
		}
	}
	return out;
}

// A 16 x 16 JPEG of four flat quadrants, each one 8 x 8 block, so that the
// lossy coding keeps their colours close. The test program is not linked
// with SDL2_image (nor is the kit), so its encoder is loaded and looked up.
constexpr int kJpegSide = 16;
const Rgb kJpegQuadrants[4] = {
	{0xff, 0x00, 0x00},
	{0x00, 0xff, 0x00},
	{0x00, 0x00, 0xff},
	{0xff, 0xff, 0xff},
};

// The comparisons count as 0 or 1, so the index is 2 * lower + right: (11, 4) lies in the upper
// right and gives entry 1, green.
Rgb JpegColourAt(int x, int y)
{
	return kJpegQuadrants[(y >= kJpegSide / 2) * 2 + (x >= kJpegSide / 2)];
}

// Encodes through a scratch file in dir and reads it back. A missing library, a missing function
// or a failed save gives an empty result. dir must still exist during the call, but not
// afterwards.
Bytes Jpeg(const fs::path& dir)
{
	// Hand-written types stand in for the SDL headers, with void* for the surface, so they must
	// match the real C signatures.
	typedef void* (*CreateSurfaceFrom)(void*, int, int, int, int, uint32);
	typedef int (*SaveJpg)(void*, const char*, int);
	typedef void (*FreeSurface)(void*);
	void* library = dlopen("libSDL2_image-2.0.so.0", RTLD_NOW);
	if (library == nullptr)
		return Bytes();
	// This function belongs to SDL2 rather than SDL2_image; dlsym on a library handle also
	// searches the libraries it depends on.
	auto create =
		reinterpret_cast<CreateSurfaceFrom>(dlsym(library, "SDL_CreateRGBSurfaceWithFormatFrom"));
	auto save = reinterpret_cast<SaveJpg>(dlsym(library, "IMG_SaveJPG"));
	auto release = reinterpret_cast<FreeSurface>(dlsym(library, "SDL_FreeSurface"));
	Bytes out;
	if (create != nullptr && save != nullptr && release != nullptr) {
		std::vector<uint32> pixels(kJpegSide * kJpegSide);
		for (int y = 0; y < kJpegSide; y++) {
			for (int x = 0; x < kJpegSide; x++) {
				Rgb c = JpegColourAt(x, y);
				pixels[size_t(y * kJpegSide + x)] = 0xff000000u | c.r << 16 | c.g << 8 | c.b;
			}
		}
		const uint32 argb8888 = 0x16362004; // SDL_PIXELFORMAT_ARGB8888
		// The surface uses the vector's memory instead of copying it, so pixels has to outlive the
		// release call below.
		void* surface = create(pixels.data(), kJpegSide, kJpegSide, 32, kJpegSide * 4, argb8888);
		fs::path file = dir / "encoded.jpg";
		if (surface != nullptr && save(surface, file.c_str(), 100) == 0) {
			std::ifstream in(file, std::ios::binary);
			out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
		}
		if (surface != nullptr)
			release(surface);
	}
	// The function pointers point into the library, so it is closed only after the last call
	// through them.
	dlclose(library);
	return out;
}

// -- Files on disk ------------------------------------------------------------

class TempDir {
public:
	TempDir()
	{
		const char* base = std::getenv("TMPDIR");
		std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/tvk-img-XXXXXX";
		// mkdtemp replaces the X characters in place, so pattern holds the real path only after
		// the call succeeds; otherwise fPath stays empty.
		if (mkdtemp(pattern.data()) != nullptr)
			fPath = pattern;
	}
	~TempDir()
	{
		for (int fd : fHeld)
			close(fd);
		// The overload with an error code does not throw for file system errors, which would end
		// the program from inside a destructor.
		std::error_code ignored;
		fs::remove_all(fPath, ignored);
	}
	const fs::path& Path() const { return fPath; }
	// Keeps fd open until the directory goes.
	void Hold(int fd) { fHeld.push_back(fd); }

private:
	fs::path fPath;
	std::vector<int> fHeld;
};

// An existing file is emptied first, so writing empty Bytes cuts it to nothing.
void WriteFile(const fs::path& path, const Bytes& bytes)
{
	std::ofstream out(path, std::ios::binary);
	out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Steps by BytesPerRow and reads the four bytes as one word in the machine's byte order,
// 0xAARRGGBB as Word builds it. The caller must check that the bitmap is valid and covers x and y.
// memcpy avoids reading a uint32 through a byte pointer.
uint32 PixelAt(const BBitmap* bitmap, int x, int y)
{
	const uint8* row = static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow();
	uint32 word;
	std::memcpy(&word, row + x * 4, 4);
	return word;
}

// The word a B_RGB32 pixel should hold, with the alpha byte at full.
uint32 Word(Rgb c)
{
	return 0xff000000u | uint32(c.r) << 16 | uint32(c.g) << 8 | c.b;
}

// Five bits a channel widen back to eight by scaling 31 to 255.
Rgb Through555(Rgb c)
{
	// The division truncates: 0x56 keeps its top five bits, 10, and becomes 10 * 255 / 31 = 82.
	// These cases have tolerance 0, so the kit has to round the same way.
	auto widen = [](uint8 v) { return uint8((v >> 3) * 255 / 31); };
	return {widen(c.r), widen(c.g), widen(c.b)};
}

// Compares byte by byte, alpha included, in signed ints, so that a difference such as 3 - 5 is -2
// and does not wrap.
bool Near(uint32 a, uint32 b, int tolerance)
{
	for (int shift = 0; shift < 32; shift += 8) {
		int da = int(a >> shift & 0xff) - int(b >> shift & 0xff);
		if (std::abs(da) > tolerance)
			return false;
	}
	return true;
}

std::string Hex(uint32 word)
{
	char text[16];
	std::snprintf(text, sizeof(text), "%08x", word);
	return text;
}

struct Spot {
	int x, y;
};

// The pixels at the spots (every pixel when there are none) against the
// picture, within tolerance per channel.
::testing::AssertionResult HasPicture(const BBitmap* bitmap, int width, int height,
	const std::function<Rgb(int, int)>& picture, int tolerance = 0,
	const std::vector<Spot>& spots = {})
{
	if (bitmap == nullptr)
		return ::testing::AssertionFailure() << "GetBitmap returned NULL";
	if (!bitmap->IsValid() || bitmap->ColorSpace() != B_RGB32)
		return ::testing::AssertionFailure() << "not a valid B_RGB32 bitmap";
	// BRect includes its right and bottom edges, so a width of 11 means a right edge of 10.
	if (bitmap->Bounds() != BRect(0, 0, width - 1, height - 1))
		return ::testing::AssertionFailure()
			<< "bounds " << bitmap->Bounds().right << " x " << bitmap->Bounds().bottom;
	std::vector<Spot> checked = spots;
	if (checked.empty()) {
		for (int y = 0; y < height; y++) {
			for (int x = 0; x < width; x++)
				checked.push_back({x, y});
		}
	}
	for (const Spot& spot : checked) {
		uint32 want = Word(picture(spot.x, spot.y));
		uint32 got = PixelAt(bitmap, spot.x, spot.y);
		if (!Near(got, want, tolerance))
			return ::testing::AssertionFailure() << "pixel (" << spot.x << ", " << spot.y << ") is "
												 << Hex(got) << ", not " << Hex(want);
	}
	return ::testing::AssertionSuccess();
}

// -- BBitmap --------------------------------------------------------------------

struct BitmapSize {
	const char* name;
	BRect bounds;
	int32 width;
	int32 height;
};

// gtest finds this by the argument's type and prints the case's name instead of its raw bytes.
void PrintTo(const BitmapSize& c, std::ostream* os)
{
	*os << c.name;
}

class BitmapGeometry : public ::testing::TestWithParam<BitmapSize> {};

TEST_P(BitmapGeometry, CoversInclusiveBoundsWithZeroedRows)
{
	const BitmapSize& size = GetParam();
	for (color_space space : {B_RGB32, B_RGBA32}) {
		BBitmap bitmap(size.bounds, space);
		ASSERT_TRUE(bitmap.IsValid());
		EXPECT_EQ(bitmap.InitCheck(), B_OK);
		EXPECT_EQ(bitmap.Bounds(), size.bounds);
		EXPECT_EQ(bitmap.ColorSpace(), space);
		EXPECT_EQ(bitmap.BytesPerRow(), size.width * 4);
		// ASSERT here and on the pointer below, because the count that follows reads BitsLength
		// bytes from it.
		ASSERT_EQ(bitmap.BitsLength(), size.width * size.height * 4);
		const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
		ASSERT_NE(bits, nullptr);
		// Reads every byte, so ASan also sees that all of them are there.
		EXPECT_EQ(std::count(bits, bits + bitmap.BitsLength(), 0), bitmap.BitsLength());
	}
}

TEST(Bitmap, TakesExactlyTheMemoryLimit)
{
	// 8192 * 8192 * 4 is exactly 256 << 20 bytes. MorePixelMemoryThanLimit below adds one row and
	// must be refused.
	BBitmap bitmap(BRect(0, 0, 8191, 8191), B_RGB32); // 256 MiB
	EXPECT_TRUE(bitmap.IsValid());
	EXPECT_EQ(bitmap.BitsLength(), 256 << 20);
}

// The lambda turns each name into part of the test's name, so names must be unique within a list
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Bitmap, BitmapGeometry,
	::testing::Values(BitmapSize{"Logo", BRect(0, 0, 69, 33), 70, 34},
		BitmapSize{"OnePixel", BRect(0, 0, 0, 0), 1, 1},
		BitmapSize{"OffsetOrigin", BRect(10, 20, 14, 22), 5, 3},
		BitmapSize{"WidestRow", BRect(0, 0, 16383, 0), 16384, 1},
		BitmapSize{"TallestColumn", BRect(0, 0, 0, 16383), 1, 16384}),
	[](const auto& info) { return std::string(info.param.name); });

struct RefusedBitmap {
	const char* name;
	BRect bounds;
	color_space space;
};

void PrintTo(const RefusedBitmap& c, std::ostream* os)
{
	*os << c.name;
}

class BitmapRefused : public ::testing::TestWithParam<RefusedBitmap> {};

TEST_P(BitmapRefused, IsInvalidWithoutPixels)
{
	const RefusedBitmap& c = GetParam();
	BBitmap bitmap(c.bounds, c.space);
	EXPECT_FALSE(bitmap.IsValid());
	EXPECT_EQ(bitmap.InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(bitmap.Bits(), nullptr);
	EXPECT_EQ(bitmap.BitsLength(), 0);
}

// The limit cases lie one step outside what is allowed: a right edge of 16384 means 16385 columns.
// LargestSidesBoth has sides that are each allowed alone, but together they need 1 GiB. NaN
// compares false with everything, so a test such as right < left does not catch it.
INSTANTIATE_TEST_SUITE_P(Bitmap, BitmapRefused,
	::testing::Values(RefusedBitmap{"DefaultRect", BRect(), B_RGB32},
		RefusedBitmap{"RightLeftOfLeft", BRect(10, 0, 9, 5), B_RGB32},
		RefusedBitmap{"BottomAboveTop", BRect(0, 10, 5, 9), B_RGBA32},
		RefusedBitmap{"NotANumber", BRect(0, 0, NAN, 5), B_RGB32},
		RefusedBitmap{"Infinite", BRect(0, 0, 5, INFINITY), B_RGB32},
		RefusedBitmap{"WiderThanLimit", BRect(0, 0, 16384, 0), B_RGB32},
		RefusedBitmap{"TallerThanLimit", BRect(0, 0, 0, 16384), B_RGB32},
		RefusedBitmap{"MorePixelMemoryThanLimit", BRect(0, 0, 8191, 8192), B_RGB32},
		RefusedBitmap{"LargestSidesBoth", BRect(0, 0, 16383, 16383), B_RGBA32},
		RefusedBitmap{"HugeFloat", BRect(0, 0, 1e30f, 1e30f), B_RGB32},
		RefusedBitmap{"NoColourSpace", BRect(0, 0, 9, 9), B_NO_COLOR_SPACE},
		RefusedBitmap{"UnknownColourSpace", BRect(0, 0, 9, 9), color_space(0x0004)}),
	[](const auto& info) { return std::string(info.param.name); });

// -- GetBitmap on good files -----------------------------------------------------

struct GoodImage {
	const char* name;
	const char* fileName;
	std::function<Bytes(const fs::path& dir)> write;
	int width;
	int height;
	std::function<Rgb(int, int)> picture;
	int tolerance;
	std::vector<Spot> spots = {}; // none: every pixel
};

// What a palette image of the first colours of kColours shows.
std::function<Rgb(int, int)> PalettePicture(int colours)
{
	// colours is captured by value because the function is called long after PalettePicture has
	// returned.
	return [colours](int x, int y) { return kColours[IndexAt(x, y, colours)]; };
}

const std::function<Rgb(int, int)> kPicture = ColourAt;
const std::function<Rgb(int, int)> kPicture555 = [](int x, int y) {
	return Through555(ColourAt(x, y));
};

// Adapts a builder that needs no directory to the signature of GoodImage::write.
template <typename F>
std::function<Bytes(const fs::path&)> Fixed(F make)
{
	return [make](const fs::path&) { return make(); };
}

std::vector<GoodImage> GoodImages()
{
	// The two misnamed files show that content decides the format, not the extension, and the TGA
	// without one has neither magic number nor name to go by. The 7- and 5-colour cases have
	// palettes shorter than the 16 entries their depth allows.
	return {
		{"Bmp1BitPalette", "a.bmp", Fixed([] { return BmpPalette(1, 2); }), kWidth, kHeight,
			PalettePicture(2), 0},
		{"Bmp4BitPalette", "a.bmp", Fixed([] { return BmpPalette(4, 7); }), kWidth, kHeight,
			PalettePicture(7), 0},
		{"Bmp8BitPalette", "a.bmp", Fixed([] { return BmpPalette(8, 8); }), kWidth, kHeight,
			PalettePicture(8), 0},
		{"Bmp8BitTopDown", "a.bmp", Fixed([] { return BmpPalette(8, 8, true); }), kWidth, kHeight,
			PalettePicture(8), 0},
		{"Bmp16Bit555", "a.bmp", Fixed([] { return BmpTrueColour(16); }), kWidth, kHeight,
			kPicture555, 0},
		{"Bmp24BitBottomUp", "a.bmp", Fixed([] { return BmpTrueColour(24); }), kWidth, kHeight,
			kPicture, 0},
		{"Bmp24BitTopDown", "a.bmp", Fixed([] { return BmpTrueColour(24, true); }), kWidth, kHeight,
			kPicture, 0},
		{"Bmp32BitAlphaZero", "a.bmp", Fixed([] { return BmpTrueColour(32); }), kWidth, kHeight,
			kPicture, 0},
		{"BmpRle8", "a.bmp", Fixed([] { return BmpRle(kBiRle8, 8); }), kWidth, kHeight,
			PalettePicture(8), 0},
		{"BmpRle4", "a.bmp", Fixed([] { return BmpRle(kBiRle4, 5); }), kWidth, kHeight,
			PalettePicture(5), 0},
		{"BmpWidestAllowed", "a.bmp", Fixed([] { return BmpTrueColour(24, false, 16384, 1); }),
			16384, 1, kPicture, 0},
		{"PngRgb", "a.png", Fixed([] { return Png(false); }), kWidth, kHeight, kPicture, 0},
		{"PngAlphaDroppedColourKept", "a.png", Fixed([] { return Png(true); }), kWidth, kHeight,
			kPicture, 0},
		{"PngNamedBmp", "logo.bmp", Fixed([] { return Png(false); }), kWidth, kHeight, kPicture, 0},
		{"BmpNamedPng", "logo.png", Fixed([] { return BmpTrueColour(24); }), kWidth, kHeight,
			kPicture, 0},
		{"GifFirstFrame", "a.gif", Fixed([] { return Gif(); }), kWidth, kHeight, kPicture, 0},
		{"TgaBottomUp", "a.tga", Fixed([] { return Tga(false); }), kWidth, kHeight, kPicture, 0},
		{"TgaTopDown", "a.tga", Fixed([] { return Tga(true); }), kWidth, kHeight, kPicture, 0},
		{"TgaWithoutExtension", "picture", Fixed([] { return Tga(false); }), kWidth, kHeight,
			kPicture, 0},
		// Lossy: corners and the middle of each quadrant, away from the
		// edges where the colours bleed into each other.
		{"JpegNearColours", "a.jpg", Jpeg, kJpegSide, kJpegSide, JpegColourAt, 24,
			{{0, 0}, {15, 0}, {0, 15}, {15, 15}, {4, 4}, {11, 4}, {4, 11}, {11, 11}}},
	};
}

void PrintTo(const GoodImage& c, std::ostream* os)
{
	*os << c.name;
}

class DecodesImage : public ::testing::TestWithParam<GoodImage> {};

TEST_P(DecodesImage, ToItsPixels)
{
	const GoodImage& image = GetParam();
	TempDir dir;
	Bytes bytes = image.write(dir.Path());
	// Stops here when the fixture is missing, for example when the JPEG encoder cannot be loaded,
	// so that the failure is not blamed on GetBitmap.
	ASSERT_FALSE(bytes.empty()) << "fixture could not be made";
	fs::path path = dir.Path() / image.fileName;
	WriteFile(path, bytes);

	BBitmap* bitmap = BTranslationUtils::GetBitmap(path.c_str());
	EXPECT_TRUE(
		HasPicture(bitmap, image.width, image.height, image.picture, image.tolerance, image.spots));
	// The caller owns the bitmap; deleting NULL does nothing.
	delete bitmap;
}

INSTANTIATE_TEST_SUITE_P(GetBitmap, DecodesImage, ::testing::ValuesIn(GoodImages()),
	[](const auto& info) { return std::string(info.param.name); });

// -- GetBitmap on bad paths and files ---------------------------------------------

Bytes Truncated(Bytes bytes, size_t keep)
{
	// min keeps resize from lengthening a short file with zeros.
	bytes.resize(std::min(keep, bytes.size()));
	return bytes;
}

Bytes Patched(Bytes bytes, size_t offset, std::initializer_list<uint8> values)
{
	// at() throws when the offset lies outside the file, so a wrong offset shows up instead of
	// writing past the end.
	for (uint8 v : values)
		bytes.at(offset++) = v;
	return bytes;
}

Bytes LE32Bytes(uint32 v)
{
	Bytes out;
	PutLE32(out, v);
	return out;
}

// Changes only the width at 18 and the height at 22; the pixel data stays that of the 11 x 5
// picture.
Bytes BmpWithSize(int32 width, int32 height)
{
	Bytes bytes = BmpTrueColour(24);
	Bytes w = LE32Bytes(uint32(width));
	Bytes h = LE32Bytes(uint32(height));
	std::copy(w.begin(), w.end(), bytes.begin() + 18);
	std::copy(h.begin(), h.end(), bytes.begin() + 22);
	return bytes;
}

// The CRC-32 that PNG uses, one bit at a time from the lowest. 0u - (crc & 1) is all ones when the
// low bit is set and zero otherwise, so the polynomial is mixed in only for a set bit.
uint32 Crc32(const uint8* data, size_t length)
{
	uint32 crc = 0xffffffffu;
	for (size_t i = 0; i < length; i++) {
		crc ^= data[i];
		for (int bit = 0; bit < 8; bit++)
			crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
	}
	return ~crc;
}

// Overwrites four bytes in place, high byte first, where PutLE32 appends: 100000 becomes 00 01 86
// a0.
void PutBE32(Bytes& bytes, size_t offset, uint32 v)
{
	for (int i = 0; i < 4; i++)
		bytes.at(offset + size_t(i)) = uint8(v >> (24 - 8 * i));
}

// A header that libpng itself accepts (its checksum is redone), so only the
// kit's own size check stands between it and the decoder.
Bytes PngWithSize(uint32 width, uint32 height)
{
	Bytes bytes = Png(false);
	PutBE32(bytes, 16, width);
	PutBE32(bytes, 20, height);
	// IHDR's type starts at 12, its 13 data bytes at 16 and its checksum at 29, so 4 + 13 = 17
	// bytes are covered. This has to come after both sizes are written.
	PutBE32(bytes, 29, Crc32(bytes.data() + 12, 17)); // over type and data of IHDR
	return bytes;
}

// Finds the JPEG frame header and rewrites the size it declares.
Bytes JpegWithSize(Bytes bytes, uint16 width, uint16 height)
{
	for (size_t i = 2; i + 9 < bytes.size(); i++) {
		// Markers ff c0 to ff c2 open a frame header. Two length bytes and one precision byte
		// follow, so the height is at i + 5 and the width after it, high byte first. The first
		// match is taken; without one the result is empty.
		if (bytes[i] == 0xff && bytes[i + 1] >= 0xc0 && bytes[i + 1] <= 0xc2)
			return Patched(
				bytes, i + 5, {uint8(height >> 8), uint8(height), uint8(width >> 8), uint8(width)});
	}
	return Bytes();
}

// Only the header's depth changes; the pixels stay 24-bit.
Bytes BmpDepth(uint16 depth)
{
	return Patched(BmpTrueColour(24), 28, {uint8(depth), uint8(depth >> 8)});
}

// make gets the TempDir itself rather than its path, so that a case can also leave a descriptor
// open in it.
struct BadImage {
	const char* name;
	// Makes what the path names in dir and returns the path.
	std::function<fs::path(TempDir& dir)> make;
};

// The builder is kept and runs only when the test does, not while the list is put together.
std::function<fs::path(TempDir&)> File(std::function<Bytes()> bytes)
{
	return [bytes](TempDir& dir) {
		fs::path path = dir.Path() / "image.bmp";
		WriteFile(path, bytes());
		return path;
	};
}

// An 8-colour RLE BMP whose stream holds one literal run of `pixels` pixels
// on its first row, then the end mark. The decoder clips a run that leaves
// the image and shows the rest, so only the probe can refuse such a file.
Bytes BmpRleLiteralRun(uint32 compression, int pixels)
{
	Bmp bmp;
	bmp.depth = compression == kBiRle8 ? 8 : 4;
	bmp.compression = compression;
	bmp.palette = Palette(8);
	bmp.pixels = {0, uint8(pixels)};
	// RLE4 packs two pixels in a byte, rounded up: 12 pixels take 6 bytes, against 12 in RLE8. The
	// insert below then rounds up to an even count, as literal runs require.
	size_t bytes = compression == kBiRle8 ? size_t(pixels) : size_t(pixels + 1) / 2;
	bmp.pixels.insert(bmp.pixels.end(), (bytes + 1) & ~size_t(1), 0x11);
	bmp.pixels.insert(bmp.pixels.end(), {0, 1});
	return BmpBytes(bmp);
}

std::vector<BadImage> BadImages()
{
	// The truncations stop at chosen places: 20 bytes end inside the BMP width field, 54 + 60
	// inside the second 36-byte row, and 40 inside the type of the PNG's first data chunk.
	// INT32_MIN is tried as a height because its negation does not fit an int32.
	return {
		{"MissingFile", [](TempDir& dir) { return dir.Path() / "absent.bmp"; }},
		{"EmptyPath", [](TempDir&) { return fs::path(); }},
		{"EmptyFile", File([] { return Bytes(); })},
		{"OneByte", File([] { return Bytes{'B'}; })},
		{"TruncatedBmpHeader", File([] { return Truncated(BmpTrueColour(24), 20); })},
		{"TruncatedBmpPixels", File([] { return Truncated(BmpTrueColour(24), 54 + 60); })},
		{"TruncatedPng", File([] { return Truncated(Png(false), 40); })},
		{"WrongMagic", File([] {
			 return Patched(BmpTrueColour(24), 0, {'X', 'X'});
		 })},
		{"TextFile", File([] {
			 return Bytes{'h', 'e', 'l', 'l', 'o', '\n'};
		 })},
		{"BmpWidthZero", File([] { return BmpWithSize(0, kHeight); })},
		{"BmpRle8LiteralRunPastRightEdge",
			File([] { return BmpRleLiteralRun(kBiRle8, kWidth + 1); })},
		{"BmpRle4LiteralRunPastRightEdge",
			File([] { return BmpRleLiteralRun(kBiRle4, kWidth + 1); })},
		{"BmpHeightZero", File([] { return BmpWithSize(kWidth, 0); })},
		{"BmpNegativeWidth", File([] { return BmpWithSize(-kWidth, kHeight); })},
		{"BmpMostNegativeHeight", File([] { return BmpWithSize(kWidth, INT32_MIN); })},
		{"Bmp100000Square", File([] { return BmpWithSize(100000, 100000); })},
		{"Bmp100000SquareTopDown", File([] { return BmpWithSize(100000, -100000); })},
		{"BmpOneOverWidestAllowed", File([] { return BmpTrueColour(24, false, 16385, 1); })},
		{"BmpBitDepth7", File([] { return BmpDepth(7); })},
		{"BmpBitDepth0", File([] { return BmpDepth(0); })},
		{"Png100000Square", File([] { return PngWithSize(100000, 100000); })},
		{"PngWidthZero", File([] { return PngWithSize(0, kHeight); })},
		{"PngOneOverWidestAllowed", File([] { return Png(false, 16385, 1); })},
		// Damaged LZW data of the kind that crashes SDL_image's GIF decoder.
		{"GifDamagedLzwData", File([] {
			 // The data starts at offset 49, so 0x3b (59) hits its bytes 10 to 12. They held the
			 // codes 20 to 25, among them two clears, and now hold only literals. Without the
			 // clears the decoder's table reaches 16 entries, codes widen to 5 bits and the rest
			 // is read out of step.
			 return Patched(Gif(), 0x3b, {0x00, 0x21, 0x36});
		 })},
		{"TgaOneOverWidestAllowed", File([] { return Tga(false, 16385, 1); })},
		{"TgaRunLength65535Square", File([] {
			 // Keeps only the 18-byte header and turns it into type 10, run-length coded, with
			 // width and height 0xffff at offsets 12 to 15. No pixel data follows.
			 return Patched(Truncated(Tga(false), 18), 2,
				 {10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff});
		 })},
		{"TruncatedTga", File([] { return Truncated(Tga(false), 40); })},
		{"JpegHuge",
			[](TempDir& dir) {
				fs::path path = dir.Path() / "image.jpg";
				WriteFile(path, JpegWithSize(Jpeg(dir.Path()), 65500, 65500));
				return path;
			}},
		{"Directory", [](TempDir& dir) { return dir.Path(); }},
		{"Fifo",
			[](TempDir& dir) {
				fs::path path = dir.Path() / "fifo.bmp";
				// Nobody opens this for writing, so a plain blocking open for reading would wait
				// without end.
				mkfifo(path.c_str(), 0600);
				return path;
			}},
		// Holds a whole BMP and reads as if it were one, so only refusing
		// what is not a regular file keeps it out.
		{"FifoHoldingAnImage",
			[](TempDir& dir) {
				fs::path path = dir.Path() / "fifo.bmp";
				mkfifo(path.c_str(), 0600);
				// The reader has to be opened first, since a non-blocking open for writing fails
				// while there is none. Holding it also keeps the written bytes in the pipe after
				// the writer closes.
				dir.Hold(open(path.c_str(), O_RDONLY | O_NONBLOCK));
				int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
				Bytes bytes = BmpTrueColour(24);
				// The file is 54 + 5 * 36 = 234 bytes, which the pipe can buffer, so the write
				// completes although nobody is reading yet.
				EXPECT_EQ(write(writer, bytes.data(), bytes.size()), ssize_t(bytes.size()));
				close(writer); // the reader then sees the end after the image
				return path;
			}},
		{"SymlinkToDevZero",
			[](TempDir& dir) {
				fs::path path = dir.Path() / "zero.bmp";
				// Reads from this device do not come to an end, so code that reads up to the end
				// of the file would not return.
				fs::create_symlink("/dev/zero", path);
				return path;
			}},
		{"SymlinkToFifo",
			[](TempDir& dir) {
				mkfifo((dir.Path() / "fifo").c_str(), 0600);
				fs::create_symlink(dir.Path() / "fifo", dir.Path() / "link.bmp");
				return dir.Path() / "link.bmp";
			}},
		{"SymlinkLoop",
			[](TempDir& dir) {
				// Each link names the other, so resolving the path fails.
				fs::create_symlink(dir.Path() / "b.bmp", dir.Path() / "a.bmp");
				fs::create_symlink(dir.Path() / "a.bmp", dir.Path() / "b.bmp");
				return dir.Path() / "a.bmp";
			}},
		{"DanglingSymlink",
			[](TempDir& dir) {
				fs::create_symlink(dir.Path() / "gone.bmp", dir.Path() / "a.bmp");
				return dir.Path() / "a.bmp";
			}},
		{"FileBelowAFile",
			[](TempDir& dir) {
				// A path component that is a regular file makes the lookup fail in another way
				// than a missing file does.
				WriteFile(dir.Path() / "plain", BmpTrueColour(24));
				return dir.Path() / "plain" / "image.bmp";
			}},
	};
}

void PrintTo(const BadImage& c, std::ostream* os)
{
	*os << c.name;
}

class RefusesImage : public ::testing::TestWithParam<BadImage> {};

// A hang here (a FIFO or device read that blocks) fails the test by timeout.
TEST_P(RefusesImage, WithNull)
{
	TempDir dir;
	fs::path path = GetParam().make(dir);
	BBitmap* bitmap = BTranslationUtils::GetBitmap(path.c_str());
	EXPECT_EQ(bitmap, nullptr);
	delete bitmap;
}

INSTANTIATE_TEST_SUITE_P(GetBitmap, RefusesImage, ::testing::ValuesIn(BadImages()),
	[](const auto& info) { return std::string(info.param.name); });

// -- GetBitmap on malformed files a decoder may read in part ----------------------

// An RLE stream in an 8-colour BMP of the usual size.
Bytes BmpRleStream(uint32 compression, const Bytes& stream)
{
	Bmp bmp;
	bmp.depth = compression == kBiRle8 ? 8 : 4;
	bmp.compression = compression;
	bmp.palette = Palette(8);
	bmp.pixels = stream;
	return BmpBytes(bmp);
}

// Runs past the right edge on every row, and more rows than the image has.
Bytes RleOverrun()
{
	Bytes stream;
	// Each row holds two runs of 255, 510 pixels for a width of 11, and there are 20 rows for a
	// height of 5.
	for (int row = 0; row < kHeight * 4; row++)
		stream.insert(stream.end(), {255, 3, 255, 4, 0, 0});
	stream.insert(stream.end(), {0, 1});
	return stream;
}

// Pixels that name palette entries the file does not have.
Bytes BmpIndexOutOfPalette(uint16 depth)
{
	Bmp bmp;
	bmp.depth = depth;
	bmp.palette = Palette(2);
	// Rows of 12 bytes fit 11 padded pixels at 8 bits and are more than enough at 4. Byte 0xc8 is
	// index 200 at 8 bits, or 12 and 8 at 4 bits, with only two palette entries present.
	bmp.pixels.assign(size_t(12 * kHeight), 0xc8);
	return BmpBytes(bmp);
}

struct MalformedImage {
	const char* name;
	std::function<Bytes()> bytes;
};

std::vector<MalformedImage> MalformedImages()
{
	return {
		{"BmpRle8Overrun", [] { return BmpRleStream(kBiRle8, RleOverrun()); }},
		{"BmpRle4Overrun", [] { return BmpRleStream(kBiRle4, RleOverrun()); }},
		{"BmpRle8DeltaPastEnd",
			[] {
				// 0, 2 moves the position, here by 255 columns and 255 rows, and the run of one
				// pixel after it would land far outside the image.
				return BmpRleStream(kBiRle8, {0, 2, 255, 255, 1, 3, 0, 1});
			}},
		{"BmpRle8WithoutEnd",
			[] {
				return BmpRleStream(kBiRle8, {4, 1, 4, 2});
			}},
		{"BmpRle8Empty", [] { return BmpRleStream(kBiRle8, {}); }},
		{"BmpRle8AbsoluteRunPastData",
			[] {
				// Announces 200 literal pixels but holds two.
				return BmpRleStream(kBiRle8, {0, 200, 1, 2});
			}},
		{"Bmp8BitIndexOutOfPalette", [] { return BmpIndexOutOfPalette(8); }},
		{"Bmp4BitIndexOutOfPalette", [] { return BmpIndexOutOfPalette(4); }},
		{"BmpPaletteCountHuge",
			[] {
				return Patched(BmpPalette(8, 8), 46, {0xff, 0xff, 0xff, 0xff});
			}},
		{"BmpPixelOffsetPastEnd",
			[] {
				return Patched(BmpTrueColour(24), 10, {0xff, 0xff, 0xff, 0x7f});
			}},
		{"BmpInfoHeaderSizeHuge",
			[] {
				return Patched(BmpTrueColour(24), 14, {0xff, 0xff, 0xff, 0x7f});
			}},
		{"PngCorruptData",
			[] {
				Bytes bytes = Png(false);
				// Starts a few bytes into the compressed data and leaves the last 20 bytes alone,
				// so the signature, the header and the closing chunk stay intact and the decoder
				// gets as far as the pixels.
				for (size_t i = 45; i < bytes.size() - 20; i++)
					bytes[i] ^= 0x5a;
				return bytes;
			}},
		{"JpegCorruptData",
			[] {
				// bytes takes no directory, so the encoder gets its own here; the result is in
				// memory before that goes.
				TempDir dir;
				Bytes bytes = Jpeg(dir.Path());
				// The first half, with the headers, and the two-byte end marker stay as they were.
				for (size_t i = bytes.size() / 2; i + 2 < bytes.size(); i++)
					bytes[i] = uint8(i * 7);
				return bytes;
			}},
	};
}

void PrintTo(const MalformedImage& c, std::ostream* os)
{
	*os << c.name;
}

class SurvivesMalformedImage : public ::testing::TestWithParam<MalformedImage> {};

// Decoders differ in how much of a damaged file they show; what matters is
// that the result is either NULL or a whole, valid bitmap.
TEST_P(SurvivesMalformedImage, WithNullOrWholeBitmap)
{
	TempDir dir;
	fs::path path = dir.Path() / "image";
	WriteFile(path, GetParam().bytes());
	BBitmap* bitmap = BTranslationUtils::GetBitmap(path.c_str());
	if (bitmap != nullptr) {
		EXPECT_TRUE(bitmap->IsValid());
		EXPECT_EQ(bitmap->ColorSpace(), B_RGB32);
		// The bounds start at 0, so bottom + 1 is the number of rows.
		EXPECT_EQ(bitmap->BitsLength(), bitmap->BytesPerRow() * int32(bitmap->Bounds().bottom + 1));
		int right = int(bitmap->Bounds().right);
		int bottom = int(bitmap->Bounds().bottom);
		// New bitmaps are all zero, so a full alpha byte in the last pixel shows that the
		// conversion reached the end of the buffer, even where the decoder had no data.
		EXPECT_EQ(PixelAt(bitmap, right, bottom) >> 24, 0xffu); // written, and opaque
	}
	delete bitmap;
}

INSTANTIATE_TEST_SUITE_P(GetBitmap, SurvivesMalformedImage, ::testing::ValuesIn(MalformedImages()),
	[](const auto& info) { return std::string(info.param.name); });

TEST(GetBitmap, NullPathGivesNull)
{
	EXPECT_EQ(BTranslationUtils::GetBitmap(nullptr), nullptr);
}

TEST(GetBitmap, UnreadableFileGivesNull)
{
	if (geteuid() == 0)
		GTEST_SKIP() << "root reads files without read permission";
	TempDir dir;
	fs::path path = dir.Path() / "secret.bmp";
	WriteFile(path, BmpTrueColour(24));
	// Mode 0 shuts out the owner too. The directory can still be removed, as deleting a file needs
	// rights on the directory, not on the file.
	chmod(path.c_str(), 0);
	EXPECT_EQ(BTranslationUtils::GetBitmap(path.c_str()), nullptr);
}

TEST(GetBitmap, FailsSilently)
{
	// The variable may be set in the environment the tests are started from, and the kit would
	// then print.
	unsetenv("KIT_DEBUG");
	TempDir dir;
	fs::path path = dir.Path() / "broken.bmp";
	WriteFile(path, Truncated(BmpTrueColour(24), 20));
	::testing::internal::CaptureStdout();
	::testing::internal::CaptureStderr();
	EXPECT_EQ(BTranslationUtils::GetBitmap(path.c_str()), nullptr);
	EXPECT_EQ(BTranslationUtils::GetBitmap((dir.Path() / "absent.bmp").c_str()), nullptr);
	// Both captures are ended before the comparisons, so that a failure message reaches the real
	// output.
	std::string out = ::testing::internal::GetCapturedStdout();
	std::string err = ::testing::internal::GetCapturedStderr();
	EXPECT_EQ(out, "");
	EXPECT_EQ(err, "");
}

TEST(GetBitmap, KitDebugTellsWhy)
{
	setenv("KIT_DEBUG", "1", 1);
	TempDir dir;
	fs::path path = dir.Path() / "absent.bmp";
	::testing::internal::CaptureStderr();
	EXPECT_EQ(BTranslationUtils::GetBitmap(path.c_str()), nullptr);
	std::string err = ::testing::internal::GetCapturedStderr();
	// Removed again before the check so that later tests in this process do not run with it.
	unsetenv("KIT_DEBUG");
	EXPECT_NE(err.find(path.string()), std::string::npos) << err;
}

// The file is read once, when GetBitmap is called: later changes to it do
// not reach the bitmap.
TEST(GetBitmap, BitmapIsIndependentOfTheFile)
{
	TempDir dir;
	fs::path path = dir.Path() / "logo.bmp";
	WriteFile(path, BmpTrueColour(24));
	BBitmap* bitmap = BTranslationUtils::GetBitmap(path.c_str());
	// Empties the file between decoding and checking, so pixels that still came from it would be
	// lost.
	WriteFile(path, Bytes());
	EXPECT_TRUE(HasPicture(bitmap, kWidth, kHeight, ColourAt));
	delete bitmap;
}

// Several windows may load their images at once.
TEST(GetBitmap, DecodesOnManyThreadsAtOnce)
{
	TempDir dir;
	const fs::path bmp = dir.Path() / "a.bmp";
	const fs::path png = dir.Path() / "a.png";
	const fs::path tga = dir.Path() / "a.tga";
	WriteFile(bmp, BmpPalette(8, 8));
	WriteFile(png, Png(false));
	WriteFile(tga, Tga(false));

	constexpr int kThreads = 6;
	constexpr int kRounds = 10;
	// One slot per thread, sized before the threads start, so they count without a lock. The slots
	// are read only after the joins.
	std::vector<int> good(kThreads, 0);
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		// t is captured by value because the loop goes on changing it; the rest by reference,
		// which holds because the threads are joined before those variables go.
		threads.emplace_back([&, t] {
			// Two of the six threads share each file. The BMP has all 8 colours, so ColourAt
			// describes all three files.
			const fs::path& path = t % 3 == 0 ? bmp : t % 3 == 1 ? png : tga;
			for (int round = 0; round < kRounds; round++) {
				BBitmap* bitmap = BTranslationUtils::GetBitmap(path.c_str());
				if (HasPicture(bitmap, kWidth, kHeight, ColourAt))
					good[size_t(t)]++;
				delete bitmap;
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	for (int t = 0; t < kThreads; t++)
		EXPECT_EQ(good[size_t(t)], kRounds) << "thread " << t;
}

} // namespace
