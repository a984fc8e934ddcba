/*
 * Produces the permission data that the command gate is built on. productCapability() says what
 * the product asks for, productManifests() says what the services define, and productGrant()
 * resolves the first against the second. The two lists are kept by hand and separately: a
 * service's declaration does not put any reference into the capability, and a reference needs a
 * manifest that defines it. A new service with commands for the page therefore usually touches
 * both. The result carries the resolved grant together with the manifests it was resolved from.
 */
#include "app/product_grant.h"

#include <array>

#include "bridge/acl/manifest_declaration.h"
#include "bridge/acl/resolution.h"
#include "services/core/app_manifest.h"
#include "services/core/core_manifest.h"
#include "services/core/event_manifest.h"
#include "services/core/image_manifest.h"
#include "services/core/menu_manifest.h"
#include "services/core/path_manifest.h"
#include "services/core/resources_manifest.h"
#include "services/core/tray_manifest.h"
#include "services/core/webview_manifest.h"
#include "services/core/window_manifest.h"
#include "services/log/log_manifest.h"
#include "services/process/process_manifest.h"
#include "services/shell/shell_manifest.h"
#include "services/updater/updater_manifest.h"
#include "support/panic.h"

namespace zora::app {

// References that overlap are intended. A core:app command that is in its service's default set
// and also named by an "allow-" reference is reached three times: through "core:default", through
// "core:app:default" and by its own name. Dropping one of these lowers the number of entries but
// does not by itself withdraw the command; for that, each reference that reaches it has to go. The
// window service has no default reference of its own here, so its commands come only from
// "core:default" and the "core:window:allow-" lines, and a window command outside both is refused,
// as the benchmark's window show call is.
acl::Capability productCapability() {
  // Each command has one entry per reference that reaches it: "core:default" takes in every
  // built-in default set, a service's own default set adds one more, and an explicit
  // "allow-" reference one more again.
  return {
      .identifier = "default",
      .local = true,
      .windows = {"*"},
      .permissions = {"core:default",
                      "core:app:default",
                      "core:app:allow-app-hide",
                      "core:app:allow-app-show",
                      "core:app:allow-name",
                      "core:app:allow-native-version",
                      "core:app:allow-set-app-theme",
                      "core:app:allow-version",
                      "core:event:default",
                      "core:event:allow-emit",
                      "core:event:allow-emit-to",
                      "core:event:allow-listen",
                      "core:event:allow-unlisten",
                      "core:image:default",
                      "core:image:allow-new",
                      "core:image:allow-size",
                      "core:menu:default",
                      "core:menu:allow-append",
                      "core:menu:allow-create-default",
                      "core:menu:allow-get",
                      "core:menu:allow-insert",
                      "core:menu:allow-items",
                      "core:menu:allow-new",
                      "core:menu:allow-popup",
                      "core:menu:allow-prepend",
                      "core:menu:allow-remove",
                      "core:menu:allow-set-checked",
                      "core:menu:allow-set-enabled",
                      "core:menu:allow-set-icon",
                      "core:menu:allow-set-text",
                      "core:menu:allow-text",
                      "core:path:default",
                      "core:resources:default",
                      "core:resources:allow-close",
                      "core:tray:default",
                      "core:tray:allow-get-by-id",
                      "core:tray:allow-new",
                      "core:tray:allow-set-icon",
                      "core:tray:allow-set-menu",
                      "core:tray:allow-set-show-menu-on-left-click",
                      "core:tray:allow-set-title",
                      "core:tray:allow-set-tooltip",
                      "core:tray:allow-set-visible",
                      "core:webview:default",
                      "core:webview:allow-create-webview",
                      "core:webview:allow-create-webview-window",
                      "core:webview:allow-get-all-webviews",
                      "core:webview:allow-internal-toggle-devtools",
                      "core:webview:allow-print",
                      "core:webview:allow-set-webview-background-color",
                      "core:webview:allow-set-webview-focus",
                      "core:webview:allow-set-webview-position",
                      "core:webview:allow-set-webview-size",
                      "core:webview:allow-set-webview-zoom",
                      "core:webview:allow-webview-close",
                      "core:webview:allow-webview-hide",
                      "core:webview:allow-webview-position",
                      "core:webview:allow-webview-show",
                      "core:webview:allow-webview-size",
                      "core:window:allow-center",
                      "core:window:allow-close",
                      "core:window:allow-create",
                      "core:window:allow-get-all-windows",
                      "core:window:allow-internal-toggle-maximize",
                      "core:window:allow-maximize",
                      "core:window:allow-minimize",
                      "core:window:allow-primary-monitor",
                      "core:window:allow-start-dragging",
                      "core:window:allow-start-resize-dragging",
                      "core:window:allow-theme",
                      "core:window:allow-title",
                      "core:window:allow-toggle-maximize",
                      "core:window:allow-unmaximize",
                      "core:window:allow-unminimize",
                      "log:default",
                      "log:allow-log",
                      "process:default",
                      "process:allow-restart",
                      "shell:default",
                      "shell:allow-execute",
                      "shell:allow-open",
                      "updater:default",
                      "updater:allow-check",
                      "updater:allow-download",
                      "updater:allow-install"},
  };
}

// Gathers the declarations of the ten built-in services and of log, process, shell and updater,
// fourteen in all, into one table. The capability's references are looked up against this table,
// so a service whose line is removed here must also lose its references in productCapability().
acl::ManifestTable productManifests() {
  namespace services = zora::services;
  // std::array deduces its element type and length from this list, so a line can be added without
  // changing a count, but every manifestDeclaration() has to return the same type. Here
  // services::app is the app service's namespace, not the zora::app this function is in.
  const std::array declarations = {
      services::core::manifestDeclaration(),      services::app::manifestDeclaration(),
      services::event::manifestDeclaration(),     services::image::manifestDeclaration(),
      services::menu::manifestDeclaration(),      services::path::manifestDeclaration(),
      services::resources::manifestDeclaration(), services::tray::manifestDeclaration(),
      services::webview::manifestDeclaration(),   services::window::manifestDeclaration(),
      services::log::manifestDeclaration(),       services::process::manifestDeclaration(),
      services::shell::manifestDeclaration(),     services::updater::manifestDeclaration(),
  };
  return acl::deriveManifests(declarations);
}

// The steps depend on their order: the manifests must exist before the capability can be resolved,
// and the outcome must be checked before it is dereferenced. When this runs inside
// productContext() on the context-creation thread, a panic here does not reach the main thread as
// an exception; run() finds it as the thread's failure, prints it and returns the panic status.
acl::PermissionData productGrant() {
  // Not const, because the table is moved into the result at the end.
  acl::ManifestTable manifests = productManifests();
  const acl::Capability capability = productCapability();
  // The braces form a view of one element, a pointer and a length of 1, over the local capability.
  // The capability therefore has to stay a named object that lives through this call.
  auto grant = acl::resolveGrant({&capability, 1}, manifests, acl::kBuildTargetPlatform);
  if (!grant) panic("the product's grant does not resolve: " + grant.error());
  // The table is moved only now, since resolveGrant() needed it whole. The grant is moved out of
  // its std::expected, which the check above has shown to hold a value.
  return {std::move(*grant), std::move(manifests)};
}

}  // namespace zora::app
