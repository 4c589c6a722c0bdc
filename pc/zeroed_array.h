// A large array of zeros that costs nothing until it is used: its pages are
// fresh from the system, zero already, and none is written or even mapped
// before the machine first touches it. The machine's megabyte of RAM, the
// VGA's 256 KB, the port table and the Sound Blaster's ring would otherwise
// be cleared at every start (calloc clears a block it takes from the heap),
// most of them never read.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <type_traits>

namespace pc {

// Anonymous pages for `bytes` (throws std::bad_alloc), and their return.
void* MapZeroPages(std::size_t bytes);
void UnmapPages(void* pages, std::size_t bytes);

template <typename T, std::size_t N>
class ZeroedArray {
    static_assert(std::is_trivial_v<T>, "zero bytes must be a value of T");
    static constexpr std::size_t kBytes = N * sizeof(T);

public:
    ZeroedArray() : items_(Allocate()) {}

    T& operator[](std::size_t i) { return items_.get()[i]; }
    const T& operator[](std::size_t i) const { return items_.get()[i]; }
    std::span<T, N> span() { return std::span<T, N>(items_.get(), N); }
    std::span<const T, N> span() const { return std::span<const T, N>(items_.get(), N); }
    static constexpr std::size_t size() { return N; }

    // All zero again, on fresh pages: the old ones go back to the system.
    void clear() { items_.reset(Allocate()); }

private:
    struct Unmap {
        void operator()(T* items) const { UnmapPages(items, kBytes); }
    };
    static T* Allocate() { return static_cast<T*>(MapZeroPages(kBytes)); }

    std::unique_ptr<T, Unmap> items_;
};

}  // namespace pc
