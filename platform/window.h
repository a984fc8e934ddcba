#pragma once
// A native window with its own web view and any further ones. Created by the Platform from a
// WindowSpec; every call is made on the main thread.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/web_data_store.h"
#include "platform/window_spec.h"

namespace zora::platform {

// Sizes and positions as the screen counts them: logical units times the scale factor.
struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

// One screen of the desktop, in physical pixels of the whole desktop.
struct Monitor {
  std::optional<std::string> name;
  PhysicalSize size;
  PhysicalPosition position;
  double scaleFactor = 1;
  bool operator==(const Monitor&) const = default;
};

// The mouse pointer on the desktop, in physical pixels; fractions where the system has them.
struct CursorPosition {
  double x = 0;
  double y = 0;
  bool operator==(const CursorPosition&) const = default;
};

// The screens and the pointer. Main thread only.
class Screen {
 public:
  virtual ~Screen() = default;
  virtual std::vector<Monitor> monitors() const = 0;
  // The system's main screen; nullopt when it names none.
  virtual std::optional<Monitor> primaryMonitor() const = 0;
  virtual CursorPosition cursorPosition() const = 0;
};

// Why a drag from the page could not start.
inline constexpr const char* kPrimaryButtonNotHeld = "the primary mouse button is not held";

// The edge or corner a resize drag moves.
enum class ResizeDirection { East, North, NorthEast, NorthWest, South, SouthEast, SouthWest, West };

// Files dragged from elsewhere over a window that allows drops. Positions are physical pixels
// from the top-left corner of the window's client area.
struct FileDrag {
  enum class Phase { Enter, Over, Drop, Leave };
  Phase phase = Phase::Enter;
  std::vector<std::string> paths;  // Enter and Drop: the dragged files
  PhysicalPosition position;       // every phase but Leave
  bool operator==(const FileDrag&) const = default;
};

// What the application hears from a window. Each callback runs as a loop job of its own, never
// from inside a call the application made, so the application may destroy the window in it.
struct WindowCallbacks {
  std::function<void()> closeRequested;  // the user or the system asks to close the window
  std::function<void()> destroyed;       // the native window is gone
  std::function<void(PhysicalSize inner)> resized;
  std::function<void(PhysicalPosition outer)> moved;
  std::function<void(bool focused)> focusChanged;
  std::function<void(double scaleFactor, PhysicalSize inner)> scaleFactorChanged;
  // The system's light or dark appearance changed.
  std::function<void(Theme theme)> themeChanged;
  // Files dragged over one of the window's web views that allow drops; the others send nothing.
  std::function<void(const FileDrag& drag)> fileDrag;
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// A request on one of the web view's own URL schemes, as the web engine hands it over.
struct SchemeRequest {
  std::string method;
  std::string uri;   // the whole URL, query and fragment included
  std::string path;  // the path as sent: still percent-encoded, without host and query
  HttpHeaders headers;
  std::vector<std::uint8_t> body;
};

struct SchemeResponse {
  int status = 200;
  std::string contentType;
  HttpHeaders headers;  // besides the content type
  std::vector<std::uint8_t> body;
};

// The one answer to a scheme request. Main thread only; the first call wins.
class SchemeReply {
 public:
  virtual ~SchemeReply() = default;
  virtual void finish(SchemeResponse response) = 0;
  // Ends the request without a response the page could read.
  virtual void abandon() = 0;
};

// The handler owns the request: a command call keeps its headers and body.
using SchemeHandler =
    std::function<void(SchemeRequest request, std::shared_ptr<SchemeReply> reply)>;

// Everything a web view is set up with before its first load.
struct WebViewSetup {
  std::string startUrl;
  // Run in this order at the start of every main-frame document, before its own scripts.
  std::vector<std::string> documentStartScripts;
  std::map<std::string, SchemeHandler> schemeHandlers;
  // Text posted by the page to the message handler "ipc".
  std::function<void(const std::string& message)> onMessage;
  // A main-frame navigation proceeds only when this allows it.
  std::function<bool(const std::string& url)> allowNavigation;
  // A main-frame document started loading (finished false) or finished (true).
  std::function<void(const std::string& url, bool finished)> onPageLoad;
  // The main frame committed a new document (a navigation or a reload): the one it replaces is
  // gone with everything its scripts set up.
  std::function<void(const std::string& url)> onDocumentCommitted;
  // Whether the document at this URL (the committed one that asks) may use the camera and
  // microphone without asking: there is no system privacy prompt here, so only the
  // application's own pages may.
  std::function<bool(const std::string& url)> allowMediaCapture;
  bool devtools = true;
  // Nothing is kept beyond the run without one (private browsing).
  std::optional<WebDataStore> dataStore;
};

class WebView {
 public:
  virtual ~WebView() = default;
  virtual const std::string& label() const = 0;
  virtual void loadUrl(const std::string& url) = 0;
  // The URL of the main frame's current document, or the last URL asked for; while a navigation
  // is pending, the URL it asked for (or was redirected to).
  virtual std::string url() const = 0;
  // The URL of the document the main frame shows, as of its committed load: what the page posts
  // comes from this document, whatever a pending navigation asked for. Empty before the first
  // document is committed.
  virtual std::string documentUrl() const = 0;
  // Runs a script in the main frame's current document. Main thread only.
  virtual void evaluateScript(const std::string& script) = 0;
  // Opens the web inspector when it is closed, closes it when it is open.
  virtual void toggleInspector() = 0;
  // Where the web view lies inside its window, in physical pixels.
  virtual PhysicalPosition position() const = 0;
  virtual PhysicalSize size() const = 0;
  // Places the web view there from now on, whatever the window's size; a web view that filled
  // its window no longer follows it.
  virtual void setPosition(PhysicalPosition position) = 0;
  virtual void setSize(PhysicalSize size) = 0;
  // Physical pixels per logical unit where the web view is shown.
  virtual double scaleFactor() const = 0;
  // The page zoom factor: 1 is 100 %.
  virtual void setZoom(double factor) = 0;
  // What shows where the page draws nothing; nullopt is the engine's default.
  virtual void setBackgroundColor(std::optional<Color> color) = 0;
  virtual void setVisible(bool visible) = 0;
  virtual void focus() = 0;
  // Opens the system print dialog for the page, after the call has returned.
  virtual void print() = 0;
  // Removes everything its data store keeps (cookies, storage, caches), for every web view that
  // shares the store; `done` hears the outcome later, on the main thread.
  virtual void clearBrowsingData(std::function<void(std::expected<void, std::string>)> done) = 0;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize&) const = default;
};

// Limits of the client area's size in physical pixels; an absent bound sets no limit.
struct SizeConstraints {
  std::optional<std::uint32_t> minWidth, minHeight, maxWidth, maxHeight;
  bool operator==(const SizeConstraints&) const = default;
};

// A window icon: rows of RGBA pixels, top to bottom, that fill width x height exactly.
struct IconPixels {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const IconPixels&) const = default;
};

// How urgently a window asks for the user's attention.
enum class AttentionRequest { Critical, Informational };

// The on-off settings of a window that a page request may change.
enum class WindowSwitch {
  Visible,
  Resizable,
  Decorated,
  Maximizable,
  Minimizable,
  Closable,
  Enabled,
  Fullscreen,
  AlwaysOnTop,
  AlwaysOnBottom,
  SkipTaskbar,
  VisibleOnAllWorkspaces,
  ContentProtected,  // kept from screen captures, where the system can
  Shadow,
  IgnoreCursorEvents,  // mouse events pass through to what lies below
  CursorVisible,
  CursorGrab,  // the pointer stays inside the window
};

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  // The window's own web view, which shares its label.
  virtual WebView& webView() = 0;
  // A further web view over the window's own, at the spec's place; the window owns it until
  // closeWebView() or its own end.
  virtual std::expected<WebView*, std::string> addWebView(const WebViewSpec& spec,
                                                          const WebViewSetup& setup) = 0;
  // Closes a further web view at once: it calls none of its handlers again.
  virtual void closeWebView(const std::string& label) = 0;
  // Takes a further web view out of the window, to hand it to another; null when none has the
  // label.
  virtual std::unique_ptr<WebView> releaseWebView(const std::string& label) = 0;
  // Takes in a web view that another window of this platform released, at the same place; hands
  // it back when the window cannot take it (it is closing).
  virtual std::unique_ptr<WebView> adoptWebView(std::unique_ptr<WebView> view) = 0;
  // The window's own web view first, then the further ones in the order they were added.
  virtual std::vector<WebView*> webViews() = 0;
  virtual std::string title() const = 0;
  virtual LogicalSize innerSize() const = 0;
  // Geometry in physical pixels: the client area (inner) and the frame around it (outer).
  virtual double scaleFactor() const = 0;
  virtual PhysicalSize physicalInnerSize() const = 0;
  virtual PhysicalSize physicalOuterSize() const = 0;
  virtual PhysicalPosition innerPosition() const = 0;
  virtual PhysicalPosition outerPosition() const = 0;
  // Moves the frame's top-left corner there.
  virtual void setOuterPosition(PhysicalPosition position) = 0;
  virtual bool isVisible() const = 0;
  virtual bool isFocused() const = 0;
  virtual bool isResizable() const = 0;
  virtual bool isDecorated() const = 0;
  virtual bool isMaximizable() const = 0;
  virtual bool isMinimizable() const = 0;
  virtual bool isClosable() const = 0;
  virtual bool isEnabled() const = 0;
  virtual bool isFullscreen() const = 0;
  virtual bool isMaximized() const = 0;
  virtual bool isMinimized() const = 0;
  // The appearance the window shows now.
  virtual Theme theme() const = 0;
  virtual void setMaximized(bool maximized) = 0;
  virtual void setMinimized(bool minimized) = 0;
  // Lets the mouse move the window, or resize it from `direction`, until the primary button is
  // released; fails when the button is not held.
  virtual std::expected<void, std::string> startDragging() = 0;
  virtual std::expected<void, std::string> startResizeDragging(ResizeDirection direction) = 0;
  virtual TitleBarStyle titleBarStyle() const = 0;
  virtual bool isTitleHidden() const = 0;
  // Takes the window out of sight the way the system hides an application, or brings it back.
  virtual void setHidden(bool hidden) = 0;
  // Light or dark appearance; nullopt follows the system.
  virtual void setTheme(std::optional<Theme> theme) = 0;
  // Turns one of the window's settings on or off; the matching getter reports it from then on.
  // Fails with the system's reason when it refuses (a grab of a window not on screen).
  virtual std::expected<void, std::string> set(WindowSwitch which, bool on) = 0;
  virtual SizeConstraints sizeConstraints() const = 0;
  virtual void setSizeConstraints(const SizeConstraints& constraints) = 0;
  virtual void setIcon(const IconPixels& icon) = 0;
  // Asks for the user's attention (the task bar flashes); nullopt withdraws the request.
  virtual void requestUserAttention(std::optional<AttentionRequest> request) = 0;
  // The pointer's shape over the window, by its CSS cursor name ("pointer", "text", ...).
  virtual void setCursorIcon(const std::string& cssName) = 0;
  // Moves the pointer to that point of the client area.
  virtual void setCursorPosition(PhysicalPosition inClientArea) = 0;
  // What shows where no web view draws; nullopt is the system's default.
  virtual void setBackgroundColor(std::optional<Color> color) = 0;
  virtual void setTitle(const std::string& title) = 0;
  // The client area's size.
  virtual void setInnerSize(PhysicalSize size) = 0;
  // Brings the window to the front with keyboard focus.
  virtual void focus() = 0;
  // As if the user clicked the close button: the application hears closeRequested.
  virtual void requestClose() = 0;
  // Destroys the native window; the application hears destroyed.
  virtual void destroy() = 0;
};

}  // namespace zora::platform
