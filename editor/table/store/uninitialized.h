// An allocator whose containers leave new elements of trivial types unset.
//
// A vector of a few million slots or offsets that is written in full right after
// it is made, possibly by several threads at once, need not first be filled with
// zeros on the calling thread: the first touch of fresh memory is what costs.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace editor {

template <typename T>
struct Uninitialized : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = Uninitialized<U>;
  };
  Uninitialized() = default;
  template <typename U>
  Uninitialized(const Uninitialized<U>&) noexcept {}

  // Construction without arguments leaves the bytes as they are.
  template <typename U>
  void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

}  // namespace editor
