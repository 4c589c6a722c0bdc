// A large array of zeros that costs nothing until it is used: it comes from
// calloc, whose large blocks are fresh pages of the system, zero already, so
// no page is written or even mapped before the machine first touches it. The
// machine's megabyte of RAM, the VGA's 256 KB and the port table would
// otherwise be cleared at every start, most of them never read.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <type_traits>

namespace pc {

template <typename T, std::size_t N>
class ZeroedArray {
    static_assert(std::is_trivial_v<T>, "zero bytes must be a value of T");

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
    struct Free {
        void operator()(T* items) const { std::free(items); }
    };
    static T* Allocate() {
        void* items = std::calloc(N, sizeof(T));
        if (items == nullptr) throw std::bad_alloc();
        return static_cast<T*>(items);
    }

    std::unique_ptr<T, Free> items_;
};

}  // namespace pc
