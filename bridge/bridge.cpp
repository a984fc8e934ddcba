#include "bridge/bridge.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

#include "bridge/callback_script.h"
#include "bridge/main_thread_reply.h"
#include "bridge/message_transport.h"
#include "bridge/scheme_transport.h"
#include "support/printable.h"

namespace zora {
namespace {

constexpr std::string_view kAppManifestKey = "__app-acl__";
// Enough of a wrong key to recognise it, never a page's worth of text.
constexpr std::size_t kShownKeyBytes = 32;

}  // namespace

Bridge::Bridge(AppHandle& app, Settings settings, std::shared_ptr<const CommandGate> gate,
               ServiceLookup services, WebViewLookup webviews)
    : app_(app),
      settings_(std::move(settings)),
      gate_(std::move(gate)),
      services_(std::move(services)),
      webviews_(std::move(webviews)),
      replies_(std::make_shared<ReplyKeeper>(app.loop())) {}

void Bridge::handleSchemeRequest(const std::string& windowLabel, const std::string& webviewLabel,
                                 platform::SchemeRequest request,
                                 std::shared_ptr<platform::SchemeReply> reply) {
  if (!webviews_(webviewLabel)) {
    reply->finish(schemeFailure("failed to acquire webview reference"));
    return;
  }
  auto call = parseSchemeRequest(std::move(request), origins_);
  if (!call) {
    reply->finish(std::move(call.error()));
    return;
  }
  // The answer may come from a worker; the reply is finished and let go on the main thread.
  auto held = std::make_shared<MainThreadReply>(replies_, std::move(reply));
  bool accepted = dispatch(
      std::move(*call), windowLabel, webviewLabel,
      [held](CommandResponse response) { held->finish(schemeAnswer(std::move(response))); });
  // Not an answer: the page's bridge leaves the call pending and keeps its transport.
  if (!accepted) held->finish(schemeDropped());
}

void Bridge::handleMessage(const std::string& windowLabel, const std::string& webviewLabel,
                           const std::string& message) {
  platform::WebView* view = webviews_(webviewLabel);
  if (!view) return;
  // The posting document's committed URL: a pending navigation must not lend it its origin.
  auto call = parsePostedMessage(message, view->documentUrl());
  if (!call) {
    view->evaluateScript(consoleErrorScript(call.error()));
    return;
  }
  std::uint32_t callback = call->callback, error = call->error;
  std::optional<std::uint32_t> document = call->document;
  dispatch(std::move(*call), windowLabel, webviewLabel,
           [this, webviewLabel, document, callback, error](CommandResponse response) {
             evaluate(webviewLabel, answerScript(response, callback, error, document));
           });
}

bool Bridge::dispatch(CommandRequest request, const std::string& windowLabel,
                      const std::string& webviewLabel, Responder respond) {
  if (request.invokeKey != settings_.invokeKey) {
    // The run's key is a secret: say that it did not match, never what it is. The received
    // key is the page's text: escaped, and only its start.
    std::fprintf(stderr, "__NATIVE_INVOKE_KEY__ expected the key of this run but received %s\n",
                 printableQuoted(request.invokeKey, kShownKeyBytes).c_str());
    return false;
  }
  const CallSite site{windowLabel, webviewLabel, originOf(request.url)};
  const CommandName name = parseCommandName(request.command);
  Resolver resolver = resolverFor(std::move(respond), request.command);

  if (request.command == kChannelFetchCommand) {
    resolver.respond(fetchChannelData(channelData_, request.headers));
    return true;
  }
  std::optional<AdmittingGrants> grants;
  if (name.isServiceCommand || gate_->hasAppManifest()) {
    grants = gate_->admit(request.command, site);
    if (!grants) {
      auto service = name.isServiceCommand ? name.service : kAppManifestKey;
      resolver.reject(gate_->refusalText(service, name.command, site));
      return true;
    }
  }
  if (!name.isServiceCommand) {
    resolver.reject(fmt::format("Command {} not found", request.command));
    return true;
  }
  ServicePlugin* service = services_(name.service);
  if (!service) {
    resolver.reject(fmt::format("plugin {} not found", name.service));
    return true;
  }
  auto command = service->commands().find(name.command);
  if (command == service->commands().end()) {
    resolver.reject(fmt::format("Command {} not found", name.command));
    return true;
  }
  auto call = std::make_shared<Invocation>(Invocation{
      .command = std::string(name.command),
      .payload = std::move(request.payload),
      .headers = std::move(request.headers),
      .windowLabel = windowLabel,
      .webviewLabel = webviewLabel,
      .app = app_,
      .grants = grants.value_or(nullptr),
      .authority = gate_->authority(),
      .resolver = std::move(resolver),
      .scripts = *this,
      .channelData = channelData_,
  });
  run(command->second, std::move(call));
  return true;
}

void Bridge::run(const CommandSpec& spec, std::shared_ptr<Invocation> call) {
  if (spec.thread == CommandThread::Main) {
    spec.run(*call);
    return;
  }
  // Refused once the application is ending: the dropped job's resolver then answers with its
  // error.
  app_.tasks().spawn([run = spec.run, call = std::move(call)](std::stop_token stop) {
    call->stop = std::move(stop);
    run(*call);
  });
}

acl::Origin Bridge::originOf(const std::string& url) {
  if (url != lastUrl_) {
    lastUrlLocal_ = isLocal(url);
    lastUrl_ = url;
  }
  return lastUrlLocal_ ? acl::Origin::local() : acl::Origin::remote(url);
}

Resolver Bridge::resolverFor(Responder respond, std::string_view command) {
  // A posted answer that the ended loop refuses is dropped with its job; the responder's reply
  // still goes back to the main thread (MainThreadReply).
  auto deliver = [&loop = app_.loop(), respond = std::move(respond)](CommandResponse response) {
    if (loop.isMainThread()) {
      respond(std::move(response));
      return;
    }
    loop.post(
        [respond, response = std::move(response)]() mutable { respond(std::move(response)); });
  };
  return Resolver(std::move(deliver), std::string(command));
}

void Bridge::evaluate(const std::string& webviewLabel, std::string script) {
  auto job = [this, webviewLabel, script = std::move(script)] {
    if (platform::WebView* view = webviews_(webviewLabel)) view->evaluateScript(script);
  };
  if (app_.loop().isMainThread()) {
    job();
  } else {
    app_.loop().post(std::move(job));
  }
}

void Bridge::documentCommitted(const std::string& webviewLabel) {
  channelData_.forgetChannelsOf(webviewLabel);
}

bool Bridge::isLocal(std::string_view url) const {
  auto parsed = url::Url::parse(url);
  if (!parsed) return false;
  if (parsed->scheme() == "appcontent" && parsed->hostname() == "localhost") return true;
  if (settings_.baseUrl && parsed->scheme() == settings_.baseUrl->scheme() &&
      parsed->hostname() == settings_.baseUrl->hostname() &&
      parsed->port() == settings_.baseUrl->port()) {
    return true;
  }
  return std::ranges::find(settings_.customSchemes, parsed->scheme()) !=
         settings_.customSchemes.end();
}

}  // namespace zora
