// SPDX-License-Identifier: MIT
// A full redraw at 1920x1080 with a 4000x2000 logo stretched over it: the
// kit's Painter::DrawPixels against pixman's nearest-filter scaled composite
// of the same sizes, and against clearing the frame with memset (the floor).
#include <Bitmap.h>

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "interface/BitmapPixels.h"
#include "render/Painter.h"

namespace {

// Times three ways of writing one 32-bit frame, each with its buffers made and filled before the
// loop, so that only the drawing is measured. Both scaling runs read the same generated logo.
// Every run counts the bytes of the frame written, not of the logo read, so their rates can be
// compared.
constexpr int kFrameWidth = 1920;
constexpr int kFrameHeight = 1080;
constexpr int kLogoWidth = 4000;
constexpr int kLogoHeight = 2000;

// A logo whose every pixel differs, so that no copy can be skipped.
void FillLogo(uint32_t* pixels, int stride)
{
	// The stride counts pixels, not bytes. The arithmetic is unsigned and wraps modulo 2^32; the
	// OR then sets the top byte to 0xff whatever the sum.
	for (int y = 0; y < kLogoHeight; y++)
		for (int x = 0; x < kLogoWidth; x++)
			pixels[y * stride + x] = 0xff000000u | uint32_t(x * 2654435761u + y * 40503u);
}

void KitDrawBitmap(benchmark::State& state)
{
	// BRect's edges are inclusive: a right edge of 3999 gives 4000 columns.
	BBitmap logo(BRect(0, 0, kLogoWidth - 1, kLogoHeight - 1), B_RGB32);
	FillLogo(static_cast<uint32_t*>(logo.Bits()), logo.BytesPerRow() / 4);
	std::vector<uint32> frame(size_t(kFrameWidth) * kFrameHeight);
	kit::Painter painter(kit::PixelBuffer{frame.data(), kFrameWidth, kFrameHeight, kFrameWidth}, 1);
	const BRect destination(0, 0, kFrameWidth - 1, kFrameHeight - 1);
	for (auto _ : state) {
		painter.DrawPixels(kit::PixelsOf(&logo), logo.Bounds(), destination);
		// Makes the compiler treat the frame as read, so the writes of each round cannot be
		// dropped.
		benchmark::DoNotOptimize(frame.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * int64_t(frame.size()) * 4);
}
BENCHMARK(KitDrawBitmap)->Unit(benchmark::kMillisecond);

void PixmanNearest(benchmark::State& state)
{
	std::vector<uint32_t> logo(size_t(kLogoWidth) * kLogoHeight);
	FillLogo(logo.data(), kLogoWidth);
	std::vector<uint32_t> frame(size_t(kFrameWidth) * kFrameHeight);
	// The images borrow the vectors' memory, which must outlive them. Strides here are in bytes,
	// 16000 for the logo.
	pixman_image_t* source = pixman_image_create_bits(
		PIXMAN_x8r8g8b8, kLogoWidth, kLogoHeight, logo.data(), kLogoWidth * 4);
	pixman_image_t* destination = pixman_image_create_bits(
		PIXMAN_x8r8g8b8, kFrameWidth, kFrameHeight, frame.data(), kFrameWidth * 4);
	pixman_transform_t transform;
	// The transform maps frame to logo, so shrinking needs factors above 1: 4000/1920 is about
	// 2.083, and frame column 960 reads near logo column 2001.
	pixman_transform_init_scale(&transform,
		pixman_double_to_fixed(double(kLogoWidth) / kFrameWidth),
		pixman_double_to_fixed(double(kLogoHeight) / kFrameHeight));
	pixman_image_set_transform(source, &transform);
	pixman_image_set_filter(source, PIXMAN_FILTER_NEAREST, nullptr, 0);
	for (auto _ : state) {
		pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, destination, 0, 0, 0, 0, 0, 0,
			kFrameWidth, kFrameHeight);
		benchmark::DoNotOptimize(frame.data());
		benchmark::ClobberMemory();
	}
	pixman_image_unref(source);
	pixman_image_unref(destination);
	state.SetBytesProcessed(state.iterations() * int64_t(frame.size()) * 4);
}
BENCHMARK(PixmanNearest)->Unit(benchmark::kMillisecond);

void MemsetFrame(benchmark::State& state)
{
	std::vector<uint32_t> frame(size_t(kFrameWidth) * kFrameHeight);
	int value = 0;
	for (auto _ : state) {
		// The byte changes each round, cycling through 0 to 255.
		std::memset(frame.data(), value++ & 0xff, frame.size() * 4);
		benchmark::DoNotOptimize(frame.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * int64_t(frame.size()) * 4);
}
BENCHMARK(MemsetFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
