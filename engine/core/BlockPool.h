#pragma once
// Small blocks kept for reuse: what a frame makes and frees again (a routine's frame, the physics
// library's tree nodes and pair records) comes back from a free list instead of the heap. Blocks
// are cut from 64 KiB slabs, one size class a slab; a block is told from a foreign one by the slab
// it lies in, so a pool may be handed blocks it did not make (they go to `release`). Slabs are
// kept until the pool goes: its memory is the most it ever held. Safe to use from any thread. In a
// build with the address sanitizer every block comes from the heap, so that the sanitizer still
// sees what is used after it was freed.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace sd {

#if defined(__SANITIZE_ADDRESS__)
#define SD_BLOCK_POOL_HEAP_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SD_BLOCK_POOL_HEAP_ONLY 1
#endif
#endif

class BlockPool {
 public:
#ifdef SD_BLOCK_POOL_HEAP_ONLY
  static constexpr bool kPooling = false;
#else
  static constexpr bool kPooling = true;
#endif
  using Allocate = void* (*)(size_t size);
  using Release = void (*)(void* block);
  // Blocks larger than kLargest, and the slabs, come from `allocate`.
  static constexpr size_t kLargest = 1024;

  BlockPool(Allocate allocate, Release release) : allocate_(allocate), release_(release) {}
  ~BlockPool();
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  void* Get(size_t size);
  void Put(void* block);
  // Where slabs and large blocks come from from now on; what was taken before goes back where it
  // came from.
  void SetUpstream(Allocate allocate, Release release);

 private:
  static constexpr size_t kClasses = 7;  // 16, 32, ... 1024 bytes
  static constexpr size_t kSlab = 64 * 1024;
  struct Slab {
    std::uintptr_t base;  // kSlab-aligned
    void* memory;         // as allocated
    Release release;
    unsigned sizeClass;
  };
  struct Free {
    Free* next;
  };
  const Slab* SlabOf(const void* block) const;

  std::mutex mutex_;
  Allocate allocate_;
  Release release_;
  std::vector<Slab> slabs_;  // by base
  Free* free_[kClasses] = {};
};

// The pool of routine frames and of the world's records of them (never destroyed).
BlockPool& RoutinePool();

}  // namespace sd
