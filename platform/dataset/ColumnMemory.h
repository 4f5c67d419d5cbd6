#pragma once
#include <cstddef>

// The buffers of a data set's columns. A large list's columns are large
// blocks, and the C library's allocator serves a block below its mapping
// threshold (which rises to 32 MiB once a mapped block is freed) from its
// heap, where a block freed amid live ones stays resident: every 刷新 of a
// large list kept the rows before it in memory. A block of MappedFromBytes
// or more is mapped of its own and goes back to the system when freed.
constexpr std::size_t MappedFromBytes = std::size_t(256) << 10;

void *AllocateColumnBlock(std::size_t bytes);
void FreeColumnBlock(void *block, std::size_t bytes);

template <class T> struct ColumnAllocator {
    using value_type = T;
    ColumnAllocator() = default;
    template <class U> ColumnAllocator(const ColumnAllocator<U> &) { }
    T *allocate(std::size_t count) { return static_cast<T *>(AllocateColumnBlock(count * sizeof(T))); }
    void deallocate(T *block, std::size_t count) { FreeColumnBlock(block, count * sizeof(T)); }
    template <class U> bool operator==(const ColumnAllocator<U> &) const { return true; }
};
