#pragma once
// The description of one window and its web view: what the configuration creates at start and
// what a page request asks for. Absent optional values mean "leave it to the system".

#include <cstdint>
#include <optional>
#include <string>

namespace zora::platform {

struct Color {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
  bool operator==(const Color&) const = default;
};

enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class Theme { Light, Dark };

// Either a path inside the application ("index.html") or an absolute URL.
struct WindowUrl {
  enum class Kind { AppPath, External };
  Kind kind = Kind::AppPath;
  std::string value = "index.html";
  bool operator==(const WindowUrl&) const = default;
};

struct WindowSpec {
  std::string label = "main";
  bool create = true;
  WindowUrl url;
  std::optional<std::string> userAgent;
  bool dragDropEnabled = true;
  bool center = false;
  std::optional<double> x, y;
  double width = 800;
  double height = 600;
  std::optional<double> minWidth, minHeight, maxWidth, maxHeight;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title;
  bool fullscreen = false;
  bool focus = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool alwaysOnBottom = false;
  bool alwaysOnTop = false;
  bool visibleOnAllWorkspaces = false;
  bool contentProtected = false;
  bool skipTaskbar = false;
  std::optional<std::string> windowClassname;
  std::optional<Theme> theme;
  TitleBarStyle titleBarStyle = TitleBarStyle::Visible;
  bool hiddenTitle = false;
  bool acceptFirstMouse = false;
  std::optional<std::string> tabbingIdentifier;
  std::optional<std::string> additionalBrowserArgs;
  bool shadow = true;
  // Window effects and the throttling policy are kept as the page wrote them; no backend of
  // this product applies them.
  std::optional<std::string> windowEffects;
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<std::string> proxyUrl;
  bool zoomHotkeysEnabled = false;
  bool browserExtensionsEnabled = false;
  bool useHttpsScheme = false;
  std::optional<bool> devtools;
  std::optional<Color> backgroundColor;
  std::optional<std::string> backgroundThrottling;
};

// A further web view inside a window, as a page request asks for it: its place and size in
// logical units from the client area's top-left corner, and the options of its web view.
struct WebViewSpec {
  std::string label;
  WindowUrl url;  // the application's start page unless the request names another
  std::optional<std::string> userAgent;
  bool dragDropEnabled = true;
  double x = 0, y = 0, width = 0, height = 0;
  bool transparent = false;
  bool focus = true;
  // Effects, the first click and throttling are settings of other systems' web views; they are
  // kept as the page wrote them and no backend of this product applies them.
  bool acceptFirstMouse = false;
  std::optional<std::string> windowEffects;
  bool incognito = false;
  bool zoomHotkeysEnabled = false;
  std::optional<std::string> backgroundThrottling;
};

}  // namespace zora::platform
