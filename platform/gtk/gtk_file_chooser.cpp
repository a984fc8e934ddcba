#include "platform/gtk/gtk_file_chooser.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <utility>
#include <vector>

namespace zora::platform::gtk {
namespace {

// The message handler of the script below; the page sees it, like every handler.
constexpr const char* kHandler = "fileInput";

// Reports whether the file input being opened takes folders, just before WebKit asks for the
// panel: on every click that reaches a file input (the user's, a label's, the keyboard's, a
// script's on a connected input) and on a script's click() or showPicker(), which also covers
// inputs outside the document. The page can only lie about the kind of its own input, which at
// worst picks the panel's mode.
//
// The input being opened stays referenced until the next one is: an input outside the document
// that the page itself no longer references would otherwise be collected while its panel is
// open, and the files chosen in it would reach nothing.
std::string inputKindScript() {
  return std::string(R"js((function (handler) {
  'use strict';
  const post = handler.postMessage.bind(handler);
  const apply = Reflect.apply;
  let opening = null;
  const report = (node) => {
    if (!(node instanceof HTMLInputElement && node.type === 'file')) return;
    opening = node;
    post(node.webkitdirectory === true);
  };
  addEventListener('click', (event) => report(event.composedPath()[0]), true);
  for (const name of ['click', 'showPicker']) {
    const original = HTMLInputElement.prototype[name];
    if (typeof original !== 'function') continue;
    Object.defineProperty(HTMLInputElement.prototype, name, {
      value: function () { report(this); return apply(original, this, arguments); },
      writable: true, configurable: true,
    });
  }
})(window.webkit.messageHandlers.)js") +
         kHandler + ");";
}

const char* panelTitle(bool folders, bool multiple) {
  if (folders) return multiple ? "Select Folders" : "Select Folder";
  return multiple ? "Select Files" : "Select File";
}

}  // namespace

void FileInputChooser::prepare(WebKitUserContentManager* content) {
  // Every frame: an input inside a frame opens the same panel.
  WebKitUserScript* script =
      webkit_user_script_new(inputKindScript().c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler(content, kHandler);
}

FileInputChooser::FileInputChooser(EventLoop& loop, WebKitWebView* view)
    : view_(view), viewSignals_(loop), panelSignals_(loop) {
  viewSignals_.connect<gboolean(WebKitWebView*, WebKitFileChooserRequest*)>(
      view_, "run-file-chooser",
      [this](WebKitWebView*, WebKitFileChooserRequest* request) -> gboolean {
        onRunFileChooser(request);
        return TRUE;
      },
      FALSE);
  viewSignals_.connect<void(WebKitUserContentManager*, WebKitJavascriptResult*)>(
      webkit_web_view_get_user_content_manager(view_),
      (std::string("script-message-received::") + kHandler).c_str(),
      [this](WebKitUserContentManager*, WebKitJavascriptResult* result) { onInputKind(result); });
}

FileInputChooser::~FileInputChooser() {
  viewSignals_.disconnectAll();
  if (panel_) finish(false);
}

void FileInputChooser::onInputKind(void* result) {
  JSCValue* value =
      webkit_javascript_result_get_js_value(static_cast<WebKitJavascriptResult*>(result));
  if (jsc_value_is_boolean(value)) foldersNext_ = jsc_value_to_boolean(value);
}

void FileInputChooser::onRunFileChooser(WebKitFileChooserRequest* request) {
  const bool folders = std::exchange(foldersNext_, false);
  // One panel at a time: the open one is modal, so a second request can only come from a script.
  if (panel_) {
    webkit_file_chooser_request_cancel(request);
  } else {
    open(request, folders);
  }
}

void FileInputChooser::open(WebKitFileChooserRequest* request, bool folders) {
  const bool multiple = webkit_file_chooser_request_get_select_multiple(request);
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  panel_ = GObjectPtr<GtkFileChooserNative>::adopt(gtk_file_chooser_native_new(
      panelTitle(folders, multiple), gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr,
      folders ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
      nullptr));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(panel_.get()), TRUE);
  auto* chooser = GTK_FILE_CHOOSER(panel_.get());
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  // The input's accepted types; a folder's contents are not filtered.
  GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request);
  if (filter && !folders) gtk_file_chooser_add_filter(chooser, filter);
  request_ = GObjectPtr<WebKitFileChooserRequest>::retain(request);
  panelSignals_.connect<void(GtkNativeDialog*, int)>(
      panel_.get(), "response",
      [this](GtkNativeDialog*, int response) { finish(response == GTK_RESPONSE_ACCEPT); });
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(panel_.get()));
}

void FileInputChooser::finish(bool accepted) {
  auto panel = std::exchange(panel_, {});
  auto request = std::exchange(request_, {});
  panelSignals_.disconnectAll();
  // WebKit takes folders as they are and, for a folder input, reads the files inside them.
  GSList* names =
      accepted ? gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(panel.get())) : nullptr;
  std::vector<const char*> paths;
  for (GSList* name = names; name; name = name->next) {
    paths.push_back(static_cast<const char*>(name->data));
  }
  if (paths.empty()) {
    webkit_file_chooser_request_cancel(request.get());
  } else {
    paths.push_back(nullptr);
    webkit_file_chooser_request_select_files(request.get(), paths.data());
  }
  g_slist_free_full(names, g_free);
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(panel.get()));
}

}  // namespace zora::platform::gtk
