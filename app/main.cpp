// The entry point: takes no options, reads no configuration, and returns the status of the run.
// The start is recorded first, for a later relaunch.

#include "app/startup.h"
#include "platform/gtk/gtk_platform.h"
#include "services/process/start_record.h"

int main(int argc, char** argv) {
  zora::services::process::recordStart(argc, argv);
  return zora::app::exitStatusOf([] {
    return zora::app::run(zora::platform::gtk::createGtkPlatform, zora::app::productBuilder());
  });
}
