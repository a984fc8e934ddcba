#pragma once
// A forward HTTP proxy on 127.0.0.1 for tests: it forwards plain requests given in absolute form
// ("GET http://127.0.0.1:<port>/path") and tunnels CONNECT requests, and records each request it
// receives. It reaches only 127.0.0.1: a request for any other host gets 403, so a test can never
// touch another address through it.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/unit/fakes/local_http_server.h"
#include "tests/unit/fakes/loopback_listener.h"

namespace zora::testing {

class LocalHttpProxy {
 public:
  LocalHttpProxy();
  ~LocalHttpProxy();
  LocalHttpProxy(const LocalHttpProxy&) = delete;
  LocalHttpProxy& operator=(const LocalHttpProxy&) = delete;

  // "http://127.0.0.1:<port>".
  std::string url() const;

  // Every request the proxy received (the CONNECT itself for a tunnel), in order of arrival.
  std::vector<ReceivedRequest> requests() const;

 private:
  void serve(int client);

  mutable std::mutex mutex_;  // guards requests_
  std::vector<ReceivedRequest> requests_;
  // Last: its destructor stops the connections, which use everything above.
  std::unique_ptr<LoopbackListener> listener_;
};

}  // namespace zora::testing
