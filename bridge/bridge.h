#pragma once
// The native half of the command bridge: it takes calls from a web view's "ipc" scheme and its
// message handler, checks the run's invoke key, classifies the caller's origin, asks the command
// gate, hands the call to the owning service and delivers the answer on the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/command_gate.h"
#include "bridge/invocation.h"
#include "bridge/page_channel.h"
#include "bridge/scheme_transport.h"
#include "bridge/script_runner.h"
#include "bridge/service_plugin.h"
#include "platform/window.h"
#include "support/url.h"

namespace zora {

class ReplyKeeper;

class Bridge final : public ScriptRunner {
 public:
  using ServiceLookup = std::function<ServicePlugin*(std::string_view name)>;
  using WebViewLookup = std::function<platform::WebView*(std::string_view label)>;
  using Responder = std::function<void(CommandResponse)>;

  struct Settings {
    std::string invokeKey;
    // Pages at this URL's scheme, host and port are the application's own.
    std::optional<url::Url> baseUrl;
    // Schemes that services registered with the application; their pages are local too.
    std::vector<std::string> customSchemes;
  };

  Bridge(AppHandle& app, Settings settings, std::shared_ptr<const CommandGate> gate,
         ServiceLookup services, WebViewLookup webviews);

  // A call of the web view `webviewLabel`, held by the window `windowLabel`, over its URL scheme
  // or posted as a message. Main thread only.
  void handleSchemeRequest(const std::string& windowLabel, const std::string& webviewLabel,
                           platform::SchemeRequest request,
                           std::shared_ptr<platform::SchemeReply> reply);
  void handleMessage(const std::string& windowLabel, const std::string& webviewLabel,
                     const std::string& message);

  // Runs one call; the responder gets its one answer on the main thread. False when the call is
  // dropped for a wrong invoke key: the responder is then never called. Main thread only.
  bool dispatch(CommandRequest request, const std::string& windowLabel,
                const std::string& webviewLabel, Responder respond);

  // ScriptRunner: any thread.
  void evaluate(const std::string& webviewLabel, std::string script) override;

  // A new document in the web view (main thread): the old document's channels are closed.
  void documentCommitted(const std::string& webviewLabel);

  bool isLocal(std::string_view url) const;
  const std::string& invokeKey() const { return settings_.invokeKey; }
  ChannelDataQueue& channelData() { return channelData_; }

 private:
  void run(const CommandSpec& spec, std::shared_ptr<Invocation> call);
  Resolver resolverFor(Responder respond, std::string_view command);
  acl::Origin originOf(const std::string& url);

  AppHandle& app_;
  Settings settings_;
  std::shared_ptr<const CommandGate> gate_;
  ServiceLookup services_;
  WebViewLookup webviews_;
  ChannelDataQueue channelData_;
  std::shared_ptr<ReplyKeeper> replies_;  // where scheme replies go back to the main thread
  OriginReader origins_;                  // scheme calls' Origin headers (main thread)
  // The calls of a page carry the same URL one after another: its origin is kept for the next.
  std::string lastUrl_;
  bool lastUrlLocal_ = false;
};

}  // namespace zora
