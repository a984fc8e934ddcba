#pragma once
// The open panel behind a web view's file inputs. WebKit asks for files without saying whether
// the input takes folders (`webkitdirectory`), so a small document-start script in every frame
// tells the backend which kind of input the page is opening; the panel then picks folders or
// files, one or several, and hands the paths back to the page.

#include "platform/event_loop.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_signal.h"

typedef struct _GtkFileChooserNative GtkFileChooserNative;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitFileChooserRequest WebKitFileChooserRequest;

namespace zora::platform::gtk {

class FileInputChooser {
 public:
  // Adds the page-side script and its message handler; the web view must be made from this
  // content manager afterwards.
  static void prepare(WebKitUserContentManager* content);

  // Answers the view's file inputs until destroyed; an open panel then closes as cancelled.
  FileInputChooser(EventLoop& loop, WebKitWebView* view);
  ~FileInputChooser();
  FileInputChooser(const FileInputChooser&) = delete;
  FileInputChooser& operator=(const FileInputChooser&) = delete;

 private:
  void onRunFileChooser(WebKitFileChooserRequest* request);
  void onInputKind(void* result);
  void open(WebKitFileChooserRequest* request, bool folders);
  // Answers the open request with the panel's choice (none when cancelled) and closes the panel.
  void finish(bool accepted);

  WebKitWebView* view_;
  // Whether the input the page opened last takes folders; each opening reports it anew.
  bool foldersNext_ = false;
  GObjectPtr<GtkFileChooserNative> panel_;
  GObjectPtr<WebKitFileChooserRequest> request_;
  SignalScope viewSignals_;
  SignalScope panelSignals_;
};

}  // namespace zora::platform::gtk
