/*
 * Serves small requests by popping a free list per size class, and takes blocks back by pushing
 * them on the list of the slab they lie in. An empty list is refilled by cutting up one new slab.
 * One mutex guards the lists and the sorted slab table.
 */
#include "engine/core/BlockPool.h"

#include <algorithm>
#include <new>

namespace sd {

namespace {
// The smallest class whose block holds the size: up to 16 gives 0, 17 gives 1, 1024 gives 6, the
// last list.
unsigned ClassOf(size_t size) {
  unsigned c = 0;
  for (size_t s = 16; s < size; s *= 2) ++c;
  return c;
}
}  // namespace

BlockPool::~BlockPool() {
  for (const Slab& s : slabs_) s.release(s.memory);
}

const BlockPool::Slab* BlockPool::SlabOf(const void* block) const {
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(block) & ~(std::uintptr_t{kSlab} - 1);
  auto it = std::lower_bound(slabs_.begin(), slabs_.end(), base,
                             [](const Slab& s, std::uintptr_t b) { return s.base < b; });
  return it != slabs_.end() && it->base == base ? &*it : nullptr;
}

void* BlockPool::Get(size_t size) {
  if (!kPooling || size > kLargest) return allocate_(size);
  const unsigned c = ClassOf(size);
  std::lock_guard lock(mutex_);
  if (!free_[c]) {
    // A new slab, aligned so that a block's slab is found from its address.
    void* memory = allocate_(2 * kSlab);
    if (!memory) return nullptr;
    // Rounding up skips at most kSlab - 1 bytes, so a whole aligned slab still fits in the doubled
    // allocation.
    const std::uintptr_t base =
        (reinterpret_cast<std::uintptr_t>(memory) + kSlab - 1) & ~(std::uintptr_t{kSlab} - 1);
    const Slab slab{base, memory, release_, c};
    slabs_.insert(std::lower_bound(slabs_.begin(), slabs_.end(), base,
                                   [](const Slab& s, std::uintptr_t b) { return s.base < b; }),
                  slab);
    const size_t block = size_t{16} << c;
    // Cut from the top down, so that the lowest block ends up first on the list.
    for (size_t at = kSlab; at >= block; at -= block) {
      auto* f = reinterpret_cast<Free*>(base + at - block);
      f->next = free_[c];
      free_[c] = f;
    }
  }
  Free* f = free_[c];
  free_[c] = f->next;
  return f;
}

void BlockPool::Put(void* block) {
  if (!block) return;
  {
    std::lock_guard lock(mutex_);
    if (const Slab* s = SlabOf(block)) {
      // The link is written over the block's own first bytes, so its old content is lost here.
      auto* f = static_cast<Free*>(block);
      f->next = free_[s->sizeClass];
      free_[s->sizeClass] = f;
      return;
    }
  }
  release_(block);
}

void BlockPool::SetUpstream(Allocate allocate, Release release) {
  std::lock_guard lock(mutex_);
  allocate_ = allocate;
  release_ = release;
}

}  // namespace sd
