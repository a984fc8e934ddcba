#pragma once
// Small owners for GLib's reference-counted and allocated objects, so that every reference the
// backend takes is given back exactly once, on every path.

#include <glib-object.h>

#include <memory>
#include <utility>

namespace zora::platform::gtk {

// Frees with a GLib function: GOwned<GBytes, g_bytes_unref>, GOwned<char, g_free>, ...
template <auto Free>
struct FreeWith {
  template <class T>
  void operator()(T* pointer) const {
    Free(pointer);
  }
};
template <class T, auto Free>
using GOwned = std::unique_ptr<T, FreeWith<Free>>;

// One strong reference to a GObject.
template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller owns (a "transfer full" result).
  static GObjectPtr adopt(T* object) {
    GObjectPtr owner;
    owner.object_ = object;
    return owner;
  }
  // Takes a reference of its own; a floating one (a widget nobody holds yet) is sunk.
  static GObjectPtr retain(T* object) {
    if (object) g_object_ref_sink(object);
    return adopt(object);
  }

  GObjectPtr(const GObjectPtr& other) : object_(other.object_) {
    if (object_) g_object_ref(object_);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GObjectPtr() { reset(); }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() {
    if (T* object = std::exchange(object_, nullptr)) g_object_unref(object);
  }

 private:
  T* object_ = nullptr;
};

}  // namespace zora::platform::gtk
