#pragma once
// The commands of the `updater` service: "check", "download", "install" and
// "download_and_install", each reading its arguments and answering through its call.

#include <string>

#include "bridge/invocation.h"
#include "services/updater/update_check.h"

namespace zora::services::updater {

// What every command shares; set when the service is initialised.
struct UpdaterContext {
  UpdaterDefaults defaults;
  std::string userAgent;
};

// Each runs on the task pool and answers the call itself.
void runCheck(const UpdaterContext& context, Invocation& call);
void runDownload(const UpdaterContext& context, Invocation& call);
void runInstall(const UpdaterContext& context, Invocation& call);
void runDownloadAndInstall(const UpdaterContext& context, Invocation& call);

}  // namespace zora::services::updater
