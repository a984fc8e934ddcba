#include "bridge/invocation.h"

#include <fmt/format.h>

#include "support/panic.h"

namespace zora {

void Resolver::respond(CommandResponse response) const {
  if (state_->consumed.exchange(true)) panic("resolver consumed");
  state_->deliver(std::move(response));
}

Resolver::State::~State() {
  if (consumed.load()) return;
  try {
    deliver(CommandResponse::error(fmt::format("command {} ended without an answer", command)));
  } catch (...) {
    // Nothing more can be done for this call; a destructor must not throw.
  }
}

}  // namespace zora
