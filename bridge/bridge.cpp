#include "bridge/bridge.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

#include "bridge/callback_script.h"
#include "bridge/message_transport.h"
#include "bridge/scheme_transport.h"
#include "support/task_pool.h"

namespace zora {
namespace {

constexpr std::string_view kAppManifestKey = "__app-acl__";

}  // namespace

Bridge::Bridge(AppHandle& app, Settings settings, std::shared_ptr<const CommandGate> gate,
               ServiceLookup services, WebViewLookup webviews)
    : app_(app),
      settings_(std::move(settings)),
      gate_(std::move(gate)),
      services_(std::move(services)),
      webviews_(std::move(webviews)) {}

platform::SchemeHandler Bridge::schemeHandler(std::string windowLabel, std::string webviewLabel) {
  return [this, windowLabel, webviewLabel](const platform::SchemeRequest& request,
                                           std::shared_ptr<platform::SchemeReply> reply) {
    if (!webviews_(webviewLabel)) {
      reply->finish(schemeFailure("failed to acquire webview reference"));
      return;
    }
    auto call = parseSchemeRequest(request);
    if (!call) {
      reply->finish(std::move(call.error()));
      return;
    }
    // A dropped call never calls the responder; the reply then ends unanswered.
    dispatch(std::move(*call), windowLabel, webviewLabel,
             [reply](CommandResponse response) {
               reply->finish(schemeAnswer(std::move(response)));
             });
  };
}

std::function<void(const std::string&)> Bridge::messageHandler(std::string windowLabel,
                                                               std::string webviewLabel) {
  return [this, windowLabel, webviewLabel](const std::string& message) {
    platform::WebView* view = webviews_(webviewLabel);
    if (!view) return;
    auto call = parsePostedMessage(message, view->url());
    if (!call) {
      view->evaluateScript(consoleErrorScript(call.error()));
      return;
    }
    std::uint32_t callback = call->callback, error = call->error;
    dispatch(std::move(*call), windowLabel, webviewLabel,
             [this, webviewLabel, callback, error](CommandResponse response) {
               evaluate(webviewLabel, answerScript(response, callback, error));
             });
  };
}

void Bridge::dispatch(CommandRequest request, const std::string& windowLabel,
                      const std::string& webviewLabel, Responder respond) {
  if (request.invokeKey != settings_.invokeKey) {
    // The run's key is a secret: say that it did not match, never what it is.
    std::fprintf(stderr, "__NATIVE_INVOKE_KEY__ expected the key of this run but received %s\n",
                 request.invokeKey.c_str());
    return;
  }
  const CallSite site{windowLabel, webviewLabel, originOf(request.url)};
  const CommandName name = parseCommandName(request.command);
  Resolver resolver = resolverFor(std::move(respond));

  if (request.command == kChannelFetchCommand) {
    resolver.respond(fetchChannelData(channelData_, request.headers));
    return;
  }
  std::optional<AdmittingGrants> grants;
  if (name.isServiceCommand || gate_->hasAppManifest()) {
    grants = gate_->admit(request.command, site);
    if (!grants) {
      auto service = name.isServiceCommand ? name.service : kAppManifestKey;
      resolver.reject(gate_->refusalText(service, name.command, site));
      return;
    }
  }
  if (!name.isServiceCommand) {
    resolver.reject(fmt::format("Command {} not found", request.command));
    return;
  }
  ServicePlugin* service = services_(name.service);
  if (!service) {
    resolver.reject(fmt::format("plugin {} not found", name.service));
    return;
  }
  auto command = service->commands().find(name.command);
  if (command == service->commands().end()) {
    resolver.reject(fmt::format("Command {} not found", name.command));
    return;
  }
  auto call = std::make_shared<Invocation>(Invocation{
      .command = std::string(name.command),
      .payload = std::move(request.payload),
      .headers = std::move(request.headers),
      .windowLabel = windowLabel,
      .webviewLabel = webviewLabel,
      .app = app_,
      .grants = grants.value_or(nullptr),
      .resolver = std::move(resolver),
      .scripts = *this,
      .channelData = channelData_,
  });
  run(command->second, std::move(call));
}

void Bridge::run(const CommandSpec& spec, std::shared_ptr<Invocation> call) {
  if (spec.thread == CommandThread::Main) {
    spec.run(*call);
    return;
  }
  TaskPool::shared().spawn([run = spec.run, call = std::move(call)] { run(*call); });
}

acl::Origin Bridge::originOf(const std::string& url) {
  if (url != lastUrl_) {
    lastUrlLocal_ = isLocal(url);
    lastUrl_ = url;
  }
  return lastUrlLocal_ ? acl::Origin::local() : acl::Origin::remote(url);
}

Resolver Bridge::resolverFor(Responder respond) {
  return Resolver([this, respond = std::move(respond)](CommandResponse response) {
    if (app_.loop().isMainThread()) {
      respond(std::move(response));
      return;
    }
    app_.loop().post([respond, response = std::move(response)]() mutable {
      respond(std::move(response));
    });
  });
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
