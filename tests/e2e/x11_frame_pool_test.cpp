// SPDX-License-Identifier: MIT
// The shared memory a window's frames go to the X server in (MIT-SHM), on a
// real X server: the server reads a segment when it gets to the request, in
// its own time, so a segment an image was sent from is not written again
// until the server says it has read it (ShmCompletion). The server is held
// (another client grabs it) while the next frame is made, so that the image
// sent before is certainly still unread: it must show the pixels it was sent
// with, not the next frame's.

#include "support/Display.h"
#include "support/WindowImage.h"

#include "server/x11/FramePool.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

using namespace tvk;

namespace {

const int kWidth = 64, kHeight = 48;
const uint32_t kRed = 0xd02020, kBlue = 0x2040c0, kGreen = 0x20a040;

class SharedFrames : public testing::Test {
protected:
	void SetUp() override
	{
		if (!MissingPrograms({"Xvfb"}).empty())
			GTEST_SKIP() << "needs Xvfb, which is not installed";
		ASSERT_TRUE(fDisplay.Ok()) << fDisplay.Error();
		fConnection = xcb_connect(fDisplay.Name().c_str(), nullptr);
		fHolder = xcb_connect(fDisplay.Name().c_str(), nullptr);
		ASSERT_EQ(xcb_connection_has_error(fConnection), 0);
		ASSERT_EQ(xcb_connection_has_error(fHolder), 0);
		const xcb_query_extension_reply_t* shm = xcb_get_extension_data(fConnection, &xcb_shm_id);
		ASSERT_TRUE(shm != nullptr && shm->present) << "the X server has no MIT-SHM";
		fCompletion = uint8_t(shm->first_event + XCB_SHM_COMPLETION);
		const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data;
		fWindow = xcb_generate_id(fConnection);
		const uint32_t white = screen->white_pixel;
		xcb_create_window(fConnection, XCB_COPY_FROM_PARENT, fWindow, screen->root, 10, 10, kWidth,
			kHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
			&white);
		xcb_map_window(fConnection, fWindow);
		fGc = xcb_generate_id(fConnection);
		xcb_create_gc(fConnection, fGc, fWindow, 0, nullptr);
		fPool = std::make_shared<kit::x11::FramePool>(fConnection);
		ASSERT_TRUE(fPool->Prepare(size_t(kWidth) * kHeight * 4, true));
		free(xcb_get_input_focus_reply(fConnection, xcb_get_input_focus(fConnection), nullptr));
	}

	void TearDown() override
	{
		fPool.reset();
		if (fHolder != nullptr)
			xcb_disconnect(fHolder);
		if (fConnection != nullptr)
			xcb_disconnect(fConnection);
	}

	// A frame of one colour in a free segment, as a window's thread makes it.
	std::shared_ptr<kit::FrameStore> Draw(uint32_t colour)
	{
		std::shared_ptr<kit::FrameStore> store = fPool->Take(kWidth, kHeight);
		if (store != nullptr)
			std::fill_n(store->Pixels(), size_t(kWidth) * kHeight, 0xff000000u | colour);
		return store;
	}

	// The whole frame to the window, to be answered with a ShmCompletion,
	// as the backend sends it.
	void Send(const kit::FrameStore& store)
	{
		const xcb_shm_seg_t segment = fPool->SegmentOf(&store);
		ASSERT_NE(segment, 0u);
		fPool->Reading(segment);
		xcb_shm_put_image(fConnection, fWindow, fGc, kWidth, kHeight, 0, 0, kWidth, kHeight, 0, 0,
			24, XCB_IMAGE_FORMAT_Z_PIXMAP, 1, segment, 0);
		xcb_flush(fConnection);
	}

	// Until the server says it has read every image sent; each answer to
	// the pool, as the backend's server thread gives it.
	void AwaitCompletions(int count)
	{
		while (count > 0) {
			xcb_generic_event_t* event = xcb_wait_for_event(fConnection);
			ASSERT_NE(event, nullptr) << "the X server went away";
			if ((event->response_type & 0x7f) == fCompletion) {
				fPool->Finished(reinterpret_cast<xcb_shm_completion_event_t*>(event)->shmseg);
				count--;
			}
			free(event);
		}
	}

	void Hold()
	{
		xcb_grab_server(fHolder);
		free(xcb_get_input_focus_reply(fHolder, xcb_get_input_focus(fHolder), nullptr));
	}

	void Release()
	{
		xcb_ungrab_server(fHolder);
		xcb_flush(fHolder);
	}

	WindowImage Shown()
	{
		std::string error;
		WindowImage shown = CaptureXWindow(fConnection, fWindow, &error);
		EXPECT_TRUE(error.empty()) << error;
		return shown;
	}

	static WindowImage Filled(uint32_t colour)
	{
		return WindowImage{
			kWidth, kHeight, std::vector<uint32_t>(size_t(kWidth) * kHeight, colour)};
	}

	XDisplay fDisplay{XDisplay::kBare};
	xcb_connection_t* fConnection = nullptr;
	xcb_connection_t* fHolder = nullptr;
	uint8_t fCompletion = 0;
	xcb_window_t fWindow = 0;
	xcb_gcontext_t fGc = 0;
	std::shared_ptr<kit::x11::FramePool> fPool;
};

} // namespace

// Frames made one after the other, each let go once the next is sent (as a
// window does), while the server has read none of them: each segment the
// server still has to read stays as it was sent; once it has, the pool
// hands it out again.
TEST_F(SharedFrames, ASegmentTheServerHasNotReadIsNeverWrittenAgain)
{
	Hold();
	std::shared_ptr<kit::FrameStore> red = Draw(kRed);
	ASSERT_NE(red, nullptr);
	ASSERT_NO_FATAL_FAILURE(Send(*red));
	const xcb_shm_seg_t sentRed = fPool->SegmentOf(red.get());
	red.reset();
	// The next frame, while red's image waits for the server.
	std::shared_ptr<kit::FrameStore> blue = Draw(kBlue);
	ASSERT_NE(blue, nullptr);
	EXPECT_NE(fPool->SegmentOf(blue.get()), sentRed)
		<< "the segment the server has yet to read was handed out again";
	Release();
	// The server takes the request after red's image: it has shown it.
	EXPECT_EQ(Difference(Filled(kRed), Shown()), "") << "red's image, once the server read it";
	ASSERT_NO_FATAL_FAILURE(Send(*blue));
	ASSERT_NO_FATAL_FAILURE(AwaitCompletions(2));
	EXPECT_EQ(Difference(Filled(kBlue), Shown()), "");
	blue.reset();

	// Read and let go: red's segment is free again, and the pool hands
	// frames out as long as the server keeps up, however many.
	for (uint32_t colour : {kGreen, kRed, kBlue, kGreen, kRed, kBlue}) {
		std::shared_ptr<kit::FrameStore> next = Draw(colour);
		ASSERT_NE(next, nullptr);
		ASSERT_NO_FATAL_FAILURE(Send(*next));
		ASSERT_NO_FATAL_FAILURE(AwaitCompletions(1));
		EXPECT_EQ(Difference(Filled(colour), Shown()), "");
	}
}
