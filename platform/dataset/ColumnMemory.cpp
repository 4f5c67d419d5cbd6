/*
 * Serves column buffers smaller than MappedFromBytes with operator new and larger ones with
 * private anonymous mappings. The byte count passed when freeing picks the matching release path,
 * so it must equal the count used to allocate.
 */
#include "platform/dataset/ColumnMemory.h"

#include <new>

#include <sys/mman.h>

void *AllocateColumnBlock(std::size_t bytes)
{
    if (bytes < MappedFromBytes)
        return ::operator new(bytes);
    void *block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    return block;
}

void FreeColumnBlock(void *block, std::size_t bytes)
{
    if (bytes < MappedFromBytes)
        ::operator delete(block);
    else
        munmap(block, bytes);
}
