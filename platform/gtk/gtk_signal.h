#pragma once
// GObject signals bound to C++ callables. Each callable lives on the heap with its connection
// and is freed by GLib's destroy-notify when the object or the connection goes; each call enters
// the application through the loop's guarded boundary, so nothing unwinds through GTK's C
// frames. A SignalScope disconnects what it connected when its owner goes before the objects.

#include <glib-object.h>

#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/event_loop.h"
#include "platform/gtk/gobject_ptr.h"

namespace zora::platform::gtk {

template <class Signature>
struct SignalTrampoline;

// `Signature` is the signal's C signature without the trailing user-data pointer, e.g.
// gboolean(GtkWidget*, GdkEvent*) for "delete-event".
template <class R, class... Args>
struct SignalTrampoline<R(Args...)> {
  using Fallback = std::conditional_t<std::is_void_v<R>, std::monostate, R>;

  template <class Fn>
  struct Bound {
    EventLoop& loop;
    Fn fn;
    Fallback fallback;
  };

  template <class Fn>
  static R call(Args... args, gpointer data) {
    auto* bound = static_cast<Bound<Fn>*>(data);
    if constexpr (std::is_void_v<R>) {
      bound->loop.upcall([&] { bound->fn(args...); });
    } else {
      return bound->loop.upcall([&]() -> R { return bound->fn(args...); }, bound->fallback);
    }
  }

  template <class Fn>
  static void free(gpointer data, GClosure*) {
    delete static_cast<Bound<Fn>*>(data);
  }
};

// Connects `fn` to `signal` of `instance` for as long as the object lives; the toolkit gets
// `fallback` when a call fails. Returns the connection's id.
template <class Signature, class Fn>
gulong connectSignal(gpointer instance, const char* signal, EventLoop& loop, Fn fn,
                     typename SignalTrampoline<Signature>::Fallback fallback = {}) {
  using Trampoline = SignalTrampoline<Signature>;
  auto* bound = new typename Trampoline::template Bound<Fn>{loop, std::move(fn), fallback};
  return g_signal_connect_data(instance, signal,
                               reinterpret_cast<GCallback>(&Trampoline::template call<Fn>), bound,
                               &Trampoline::template free<Fn>, static_cast<GConnectFlags>(0));
}

// The connections of one owner, undone when it goes (or earlier, on disconnectAll). It holds
// each object, so disconnecting is always valid, even after GTK destroyed a widget.
class SignalScope {
 public:
  explicit SignalScope(EventLoop& loop) : loop_(loop) {}
  ~SignalScope() { disconnectAll(); }
  SignalScope(const SignalScope&) = delete;
  SignalScope& operator=(const SignalScope&) = delete;

  template <class Signature, class Fn>
  void connect(gpointer instance, const char* signal, Fn fn,
               typename SignalTrampoline<Signature>::Fallback fallback = {}) {
    const gulong id = connectSignal<Signature>(instance, signal, loop_, std::move(fn), fallback);
    connections_.push_back({GObjectPtr<GObject>::adopt(G_OBJECT(g_object_ref(instance))), id});
  }

  void disconnectAll() {
    for (auto& [instance, id] : std::exchange(connections_, {})) {
      if (g_signal_handler_is_connected(instance.get(), id)) {
        g_signal_handler_disconnect(instance.get(), id);
      }
    }
  }

 private:
  struct Connection {
    GObjectPtr<GObject> instance;
    gulong id;
  };
  EventLoop& loop_;
  std::vector<Connection> connections_;
};

}  // namespace zora::platform::gtk
