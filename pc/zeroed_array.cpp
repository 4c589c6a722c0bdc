/*
 * Maps private, zero-filled anonymous pages with mmap and gives them back with munmap; a failed
 * mapping throws std::bad_alloc.
 */
#include "pc/zeroed_array.h"

#include <sys/mman.h>

#include <new>

namespace pc {

void* MapZeroPages(std::size_t bytes) {
    void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    return pages;
}

void UnmapPages(void* pages, std::size_t bytes) { ::munmap(pages, bytes); }

}  // namespace pc
