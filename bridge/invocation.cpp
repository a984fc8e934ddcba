#include "bridge/invocation.h"

#include "support/panic.h"

namespace zora {

void Resolver::respond(CommandResponse response) const {
  if (state_->consumed.exchange(true)) panic("resolver consumed");
  state_->deliver(std::move(response));
}

}  // namespace zora
