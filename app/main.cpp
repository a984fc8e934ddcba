// The entry point: takes no options, reads no configuration, and returns the status of the run.

#include "app/startup.h"
#include "platform/gtk/gtk_platform.h"

int main() {
  return zora::app::exitStatusOf([] {
    return zora::app::run(zora::platform::gtk::createGtkPlatform, zora::app::productBuilder());
  });
}
