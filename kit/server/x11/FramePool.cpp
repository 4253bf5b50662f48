// SPDX-License-Identifier: MIT
#include "server/x11/FramePool.h"

#include <algorithm>
#include <cstring>

namespace kit {
namespace x11 {

class FramePool::Store : public FrameStore {
public:
	Store(std::shared_ptr<FramePool> pool, SharedImage* image)
		: fPool(std::move(pool)),
		  fImage(image)
	{
	}
	~Store() override { fPool->Give(fImage); }

	uint32* Pixels() override { return fImage->Pixels(); }
	const FramePool* Pool() const { return fPool.get(); }
	xcb_shm_seg_t Segment() const { return fImage->Segment(); }

private:
	std::shared_ptr<FramePool> fPool;
	SharedImage* fImage;
};

FramePool::~FramePool()
{
	Close();
}

bool FramePool::Prepare(size_t bytes, bool checked)
{
	std::lock_guard<std::mutex> lock(fMutex);
	if (fConnection == nullptr)
		return false;
	Slot slot;
	if (!slot.image->Reserve(fConnection, bytes, checked))
		return false;
	memset(slot.image->Pixels(), 0xff, bytes);
	fSlots.push_back(std::move(slot));
	return true;
}

void FramePool::PrepareSpares(size_t bytes)
{
	constexpr size_t kSpares = 2;
	constexpr size_t kWanted = kSpares + 1;
	// The segments are made without the pool's lock: the server thread takes
	// it for the image it sends of the frame just presented, and a memfd, its
	// mapping and its attachment, twice, would keep that waiting. Close waits
	// for this instead.
	std::lock_guard<std::mutex> preparing(fPrepareMutex);
	xcb_connection_t* connection = nullptr;
	size_t wanted = 0;
	{
		std::lock_guard<std::mutex> lock(fMutex);
		if (fConnection == nullptr || fSlots.size() >= kWanted)
			return;
		connection = fConnection;
		wanted = std::min(kSpares, kWanted - fSlots.size());
	}
	Slot made[kSpares];
	size_t reserved = 0;
	while (reserved < wanted && made[reserved].image->Reserve(connection, bytes, false))
		reserved++;
	SharedImage* images[kSpares] = {};
	size_t kept = 0;
	{
		std::lock_guard<std::mutex> lock(fMutex);
		for (size_t i = 0; i < reserved; i++) {
			// The window's thread may have made segments of its own meanwhile.
			if (fSlots.size() >= kMaximumSegments) {
				made[i].image->Release(connection);
				continue;
			}
			// Taken while its pages are touched, so that no frame is drawn
			// into it meanwhile; Close keeps it until it is given back.
			made[i].taken = true;
			images[kept++] = made[i].image.get();
			fSlots.push_back(std::move(made[i]));
		}
	}
	for (size_t i = 0; i < kept; i++) {
		memset(images[i]->Pixels(), 0xff, bytes);
		Give(images[i]);
	}
}

void FramePool::PrepareLarger(size_t bytes)
{
	// As PrepareSpares: the segment is made without the pool's lock, and
	// Close waits for it.
	std::lock_guard<std::mutex> preparing(fPrepareMutex);
	xcb_connection_t* connection = nullptr;
	SharedImage* grown = nullptr;
	{
		std::lock_guard<std::mutex> lock(fMutex);
		if (fConnection == nullptr)
			return;
		connection = fConnection;
		grown = TakeToGrowLocked(bytes);
	}
	if (grown == nullptr)
		return;
	// Made apart and put in the slot's place under the lock: the server
	// thread reads every slot's segment number under it, and the slot,
	// taken, is no frame's to draw into meanwhile.
	auto larger = std::make_unique<SharedImage>();
	if (larger->Reserve(connection, bytes + bytes / 2, false)) {
		memset(larger->Pixels(), 0xff, larger->Capacity());
		Replace(grown, &larger);
		larger->Release(connection);
	} else {
		Give(grown);
	}
}

// The free segment to make larger for a window that grows, taken until its
// larger one is in its place; null when one would take a frame a quarter
// larger already. Where none is free, a new slot, when the pool has fewer
// than a resize keeps busy: the frame on its way, the one before it (kept to
// be drawn again) and the one to be drawn next. A window the user has not
// come to has two (its spares wait for its first input), both held while it
// is being made larger, and would otherwise make a segment on every step
// that outgrew one, before drawing it.
SharedImage* FramePool::TakeToGrowLocked(size_t bytes)
{
	constexpr size_t kGrowing = 3;
	Slot* smallest = nullptr;
	for (Slot& slot : fSlots) {
		// A segment the server may still read keeps its number until it has.
		if (slot.taken || slot.reads > 0)
			continue;
		if (slot.image->Capacity() >= bytes + bytes / 4)
			return nullptr;
		if (smallest == nullptr || slot.image->Capacity() < smallest->image->Capacity())
			smallest = &slot;
	}
	if (smallest == nullptr && fSlots.size() < kGrowing) {
		fSlots.emplace_back();
		smallest = &fSlots.back();
	}
	if (smallest == nullptr)
		return nullptr;
	smallest->taken = true;
	return smallest->image.get();
}

std::shared_ptr<FrameStore> FramePool::Take(int32 width, int32 height)
{
	const size_t bytes = size_t(width) * size_t(height) * 4;
	std::lock_guard<std::mutex> lock(fMutex);
	if (fConnection == nullptr)
		return nullptr;
	Slot* free = nullptr;
	for (Slot& slot : fSlots) {
		if (slot.taken || slot.reads > 0)
			continue;
		// One large enough, else any to make larger.
		if (free == nullptr || slot.image->Capacity() >= bytes)
			free = &slot;
		if (slot.image->Capacity() >= bytes)
			break;
	}
	if (free == nullptr) {
		if (fSlots.size() >= kMaximumSegments)
			return nullptr;
		fSlots.emplace_back();
		free = &fSlots.back();
	}
	// A smaller segment is detached and a new one made; the server has
	// finished with it.
	if (!free->image->Reserve(fConnection, bytes, false))
		return nullptr;
	free->taken = true;
	return std::make_shared<Store>(shared_from_this(), free->image.get());
}

xcb_shm_seg_t FramePool::SegmentOf(const FrameStore* store) const
{
	const auto* mine = dynamic_cast<const Store*>(store);
	return mine != nullptr && mine->Pool() == this ? mine->Segment() : 0;
}

void FramePool::Reading(xcb_shm_seg_t segment)
{
	std::lock_guard<std::mutex> lock(fMutex);
	for (Slot& slot : fSlots) {
		if (slot.image->Segment() == segment)
			slot.reads++;
	}
}

void FramePool::Finished(xcb_shm_seg_t segment)
{
	std::lock_guard<std::mutex> lock(fMutex);
	for (Slot& slot : fSlots) {
		if (slot.image->Segment() == segment && slot.reads > 0)
			slot.reads--;
	}
}

void FramePool::Give(SharedImage* image)
{
	std::lock_guard<std::mutex> lock(fMutex);
	for (auto slot = fSlots.begin(); slot != fSlots.end(); ++slot) {
		if (slot->image.get() != image)
			continue;
		slot->taken = false;
		// Once closed, the segment is detached already: only the memory is
		// left to free.
		if (fConnection == nullptr)
			fSlots.erase(slot);
		return;
	}
}

// A taken slot's image exchanged for `larger`, and the slot given back; the
// image it had is left in `larger`, to be released.
void FramePool::Replace(SharedImage* image, std::unique_ptr<SharedImage>* larger)
{
	std::lock_guard<std::mutex> lock(fMutex);
	for (Slot& slot : fSlots) {
		if (slot.image.get() != image)
			continue;
		slot.image.swap(*larger);
		slot.taken = false;
		return;
	}
}

void FramePool::Close()
{
	std::lock_guard<std::mutex> preparing(fPrepareMutex);
	std::lock_guard<std::mutex> lock(fMutex);
	if (fConnection == nullptr)
		return;
	// The server takes requests in order: an image sent from a segment is
	// read before the segment is detached, and never after.
	for (Slot& slot : fSlots)
		slot.image->Detach(fConnection);
	fSlots.erase(
		std::remove_if(fSlots.begin(), fSlots.end(), [](const Slot& slot) { return !slot.taken; }),
		fSlots.end());
	fConnection = nullptr;
}

} // namespace x11
} // namespace kit
