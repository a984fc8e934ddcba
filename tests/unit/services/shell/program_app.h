#pragma once
// The shell service in an application whose grant, of the tests' own, lets the page run a few
// programs.

#include <nlohmann/json.hpp>

#include "app/product_config.h"
#include "bridge/acl/authority.h"
#include "bridge/authority_gate.h"
#include "services/shell/shell_service.h"
#include "tests/unit/bridge/acl/acl_test_support.h"
#include "tests/unit/fakes/running_app.h"

namespace zora::services::shell::testing {

using nlohmann::json;
using zora::testing::RunningApp;

// A program entry per line: sh runs the tests' scripts.
inline const json kPrograms = json::array({
    {{"name", "sh"}, {"cmd", "/bin/sh"}, {"args", true}},
    {{"name", "env"}, {"cmd", "/usr/bin/env"}},
    {{"name", "pwd"}, {"cmd", "pwd"}},
    {{"name", "printf"}, {"cmd", "printf"}, {"args", true}},
    {{"name", "missing"}, {"cmd", "/nonexistent/program"}},
    {{"name", "twice"}, {"cmd", "/bin/echo"}, {"args", json::array({"from the command entry"})}},
});
inline const json kServiceWidePrograms = json::array({
    {{"name", "twice"}, {"cmd", "/bin/echo"}, {"args", json::array({"from the service entry"})}},
    {{"name", "wide"}, {"cmd", "/bin/echo"}, {"args", json::array({"service-wide"})}},
});

inline acl::ScopeValues scopeOf(const json& entries) {
  acl::ScopeValues values;
  for (const json& entry : entries) values.allow.push_back(entry);
  return values;
}

// The shell service in an application whose grant lets the local page run `programs`, plus the
// service-wide `wide` ones.
inline std::unique_ptr<RunningApp> programApp(const json& programs = kPrograms,
                                              const json& wide = kServiceWidePrograms,
                                              app::AppContext context = app::productContext()) {
  using acl::testing::permission;
  acl::ManifestTable manifests;
  manifests["shell"] = acl::testing::manifest({
      permission("allow-programs", {"execute", "spawn", "stdin_write", "kill"}, {},
                 scopeOf(programs)),
      permission("programs-everywhere", {}, {}, scopeOf(wide)),
  });
  const acl::Capability capability{
      .identifier = "programs",
      .local = true,
      .windows = {"*"},
      .permissions = {"shell:allow-programs", "shell:programs-everywhere"}};
  context.commandGate = std::make_shared<AuthorityGate>(std::make_shared<const acl::Authority>(
      acl::testing::resolved(capability, std::move(manifests))));
  std::vector<std::unique_ptr<ServicePlugin>> services;
  services.push_back(makeShellService());
  return std::make_unique<RunningApp>(std::move(context), std::move(services));
}

}  // namespace zora::services::shell::testing
