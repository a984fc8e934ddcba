/*
 * Runs the application without a display: a locked job queue stands in for the system's event
 * loop, and windows and web views keep their state in plain members. Calls from the application
 * change that state, while the feed methods and fire() carry simulated events the other way.
 * Events that need an answer run at once through upcall(), and notifications such as a requested
 * close or a loaded URL are posted as later jobs. Destroying a window detaches its web views
 * first, so their handlers are cleared before the destroyed callback is posted.
 */
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <utility>

namespace zora::platform::headless {
namespace {

// The frame is the only difference between inner and outer geometry: an 800 x 600 client area
// gives an outer size of 800 x 630 when framed, and 800 x 600 with decorations off or another
// title bar style.
std::int32_t titleBarHeight(const WindowSpec& spec) {
  const bool framed = spec.decorations && spec.titleBarStyle == TitleBarStyle::Visible;
  return framed ? HeadlessWindow::kTitleBarHeight : 0;
}

// At scale 1 logical units are physical pixels.
std::optional<std::uint32_t> pixels(std::optional<double> logical) {
  if (!logical) return std::nullopt;
  // Negative limits are raised to 0 before the cast, as converting a negative double to an
  // unsigned type is undefined. Fractions are cut off, so 640.7 becomes 640.
  return static_cast<std::uint32_t>(std::max(0.0, *logical));
}

}  // namespace

int HeadlessEventLoop::run(Job onReady) {
  enterRun();
  {
    std::lock_guard lock(mutex_);
    // Jobs may have been posted before run(); putting onReady in front makes it run ahead of them.
    jobs_.push_front(std::move(onReady));
  }
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return exiting_ || !jobs_.empty(); });
      // Exit is checked before the queue, so jobs still waiting at that point are dropped, not
      // run.
      if (exiting_) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // The job runs with the mutex released, because it may itself call post() or exit(), which
    // lock the same non-recursive mutex.
    upcall(job);
  }
  std::deque<Job> dropped;
  {
    std::lock_guard lock(mutex_);
    // Set under the same lock that empties the queue: a concurrent post() either gets its job into
    // the dropped batch or is refused, and none is left behind in jobs_.
    ended_ = true;
    dropped.swap(jobs_);
  }
  dropped.clear();  // outside the lock: a dropped job's destructor may post
  leaveRun();
  return exitCode_;
}

bool HeadlessEventLoop::post(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (ended_) return false;
    // A true result means the job was queued, not that it will run: an exit may still drop it.
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

void HeadlessEventLoop::exit(int code) {
  std::lock_guard lock(mutex_);
  // The first call decides the exit code; after exit(1), a later exit(0) changes nothing.
  if (exiting_) return;
  exiting_ = true;
  exitCode_ = code;
  wake_.notify_one();
}

HeadlessScreen::HeadlessScreen()
    : monitors_{{.name = "headless", .size = {1920, 1080}, .position = {0, 0}, .scaleFactor = 1}} {}

std::optional<Monitor> HeadlessScreen::primaryMonitor() const {
  if (monitors_.empty()) return std::nullopt;
  return monitors_.front();
}

// Missing coordinates become 0 and fractions are cut off. The window's own web view shares the
// window's label and starts at the client area's size. The switches map is seeded with the
// settings that isOn() answers for; the others live in spec_ or in members of their own.
HeadlessWindow::HeadlessWindow(EventLoop& loop, HeadlessScreen& screen, const WindowSpec& spec,
                               const WebViewSetup& setup, WindowCallbacks callbacks)
    : loop_(loop),
      screen_(screen),
      spec_(spec),
      position_{static_cast<std::int32_t>(spec.x.value_or(0)),
                static_cast<std::int32_t>(spec.y.value_or(0))},
      maximized_(spec.maximized),
      webView_(loop, spec.label, setup, {},
               {static_cast<std::uint32_t>(spec.width), static_cast<std::uint32_t>(spec.height)}),
      callbacks_(std::move(callbacks)),
      switches_{{WindowSwitch::VisibleOnAllWorkspaces, spec.visibleOnAllWorkspaces},
                {WindowSwitch::ContentProtected, spec.contentProtected},
                {WindowSwitch::Shadow, spec.shadow},
                {WindowSwitch::IgnoreCursorEvents, false},
                {WindowSwitch::CursorVisible, true},
                {WindowSwitch::CursorGrab, false}},
      constraints_{.minWidth = pixels(spec.minWidth),
                   .minHeight = pixels(spec.minHeight),
                   .maxWidth = pixels(spec.maxWidth),
                   .maxHeight = pixels(spec.maxHeight)} {
  webView_.acceptsFileDrops = spec.dragDropEnabled;
}

PhysicalSize HeadlessWindow::physicalInnerSize() const {
  return {static_cast<std::uint32_t>(spec_.width), static_cast<std::uint32_t>(spec_.height)};
}

// At scale 1 logical units are physical pixels.
std::expected<WebView*, std::string> HeadlessWindow::addWebView(const WebViewSpec& spec,
                                                                const WebViewSetup& setup) {
  if (destroyed_) return std::unexpected("the window is closed");
  auto view = std::make_unique<HeadlessWebView>(
      loop_, spec.label, setup,
      PhysicalPosition{static_cast<std::int32_t>(spec.x), static_cast<std::int32_t>(spec.y)},
      PhysicalSize{static_cast<std::uint32_t>(spec.width),
                   static_cast<std::uint32_t>(spec.height)});
  view->userAgent = spec.userAgent;
  view->acceptsFileDrops = spec.dragDropEnabled;
  if (spec.transparent) view->setBackgroundColor(Color{0, 0, 0, 0});
  if (spec.focus) view->focus();
  furtherViews_.push_back(std::move(view));
  // The pointer stays valid while the vector grows, since the vector holds unique_ptrs and the
  // view itself does not move. It ends with closeWebView() or with the window, unless the view is
  // released first.
  return furtherViews_.back().get();
}

void HeadlessWindow::closeWebView(const std::string& label) {
  // Only further views are searched, so the window's own web view cannot be closed this way, even
  // by its label. An unknown label does nothing.
  std::erase_if(furtherViews_, [&](const auto& view) {
    if (view->label() != label) return false;
    view->detach();
    return true;
  });
}

std::unique_ptr<WebView> HeadlessWindow::releaseWebView(const std::string& label) {
  auto found = std::ranges::find(furtherViews_, label, &HeadlessWebView::label);
  // Null for an unknown label and for the window's own web view. Unlike closing, releasing does
  // not detach: the view keeps its handlers and goes on working in the window that adopts it.
  if (found == furtherViews_.end()) return nullptr;
  std::unique_ptr<WebView> view = std::move(*found);
  furtherViews_.erase(found);
  return view;
}

std::unique_ptr<WebView> HeadlessWindow::adoptWebView(std::unique_ptr<WebView> view) {
  // A destroyed window hands the view back, so the caller still owns it; null means it was taken.
  if (destroyed_) return view;
  // The cast is unchecked: the view must come from this backend.
  furtherViews_.emplace_back(static_cast<HeadlessWebView*>(view.release()));
  return nullptr;
}

std::vector<WebView*> HeadlessWindow::webViews() {
  std::vector<WebView*> views{&webView_};
  for (const auto& view : furtherViews_) views.push_back(view.get());
  return views;
}

void HeadlessWindow::feedFileDrag(const std::string& webviewLabel, FileDrag drag) {
  auto views = webViews();
  auto found = std::ranges::find(views, webviewLabel, &WebView::label);
  if (found == views.end()) return;
  auto& view = static_cast<HeadlessWebView&>(**found);
  if (!view.acceptsFileDrops) return;
  // Turns the position inside the view into one in the client area: a view at (100, 50) and a drag
  // at (10, 20) report (110, 70). A Leave is passed on with its position unchanged.
  if (drag.phase != FileDrag::Phase::Leave) {
    drag.position.x += view.position().x;
    drag.position.y += view.position().y;
  }
  fire(&WindowCallbacks::fileDrag, drag);
}

PhysicalSize HeadlessWindow::physicalOuterSize() const {
  PhysicalSize size = physicalInnerSize();
  size.height += static_cast<std::uint32_t>(titleBarHeight(spec_));
  return size;
}

PhysicalPosition HeadlessWindow::innerPosition() const {
  return {position_.x, position_.y + titleBarHeight(spec_)};
}

std::expected<void, std::string> HeadlessWindow::startDragging() {
  return startDrag({});
}

std::expected<void, std::string> HeadlessWindow::startResizeDragging(ResizeDirection direction) {
  return startDrag({direction});
}

std::expected<void, std::string> HeadlessWindow::startDrag(HeadlessDrag drag) {
  // A refused drag is not recorded, so drags() lists only those that started.
  if (!screen_.isPrimaryButtonHeld()) return std::unexpected(kPrimaryButtonNotHeld);
  drags_.push_back(drag);
  return {};
}

HeadlessWindow::~HeadlessWindow() = default;

std::expected<void, std::string> HeadlessWindow::set(WindowSwitch which, bool on) {
  switch (which) {
    case WindowSwitch::Visible:
      spec_.visible = on;
      break;
    case WindowSwitch::Resizable:
      spec_.resizable = on;
      break;
    case WindowSwitch::Decorated:
      spec_.decorations = on;
      break;
    case WindowSwitch::Maximizable:
      spec_.maximizable = on;
      break;
    case WindowSwitch::Minimizable:
      spec_.minimizable = on;
      break;
    case WindowSwitch::Closable:
      spec_.closable = on;
      break;
    case WindowSwitch::Enabled:
      enabled_ = on;
      break;
    case WindowSwitch::Fullscreen:
      spec_.fullscreen = on;
      break;
    case WindowSwitch::AlwaysOnTop:
      spec_.alwaysOnTop = on;
      break;
    case WindowSwitch::AlwaysOnBottom:
      spec_.alwaysOnBottom = on;
      break;
    case WindowSwitch::SkipTaskbar:
      spec_.skipTaskbar = on;
      break;
    // Like the system, a window out of sight cannot hold the pointer.
    case WindowSwitch::CursorGrab:
      // Only taking the pointer needs a visible window; letting it go is accepted in any state.
      if (on && !spec_.visible) return std::unexpected("the window is not on screen");
      switches_[which] = on;
      break;
    case WindowSwitch::VisibleOnAllWorkspaces:
    case WindowSwitch::ContentProtected:
    case WindowSwitch::Shadow:
    case WindowSwitch::IgnoreCursorEvents:
    case WindowSwitch::CursorVisible:
      switches_[which] = on;
      break;
  }
  return {};
}

bool HeadlessWindow::isOn(WindowSwitch which) const {
  // Switches without an entry, such as Resizable or AlwaysOnTop, give false here whatever their
  // value; they have getters of their own.
  auto found = switches_.find(which);
  return found != switches_.end() && found->second;
}

void HeadlessWindow::setCursorPosition(PhysicalPosition inClientArea) {
  // The offset starts at the client area, below any title bar: with a framed window at (100, 100),
  // the point (5, 5) puts the pointer at (105, 135).
  const PhysicalPosition origin = innerPosition();
  screen_.moveCursor({static_cast<double>(origin.x + inClientArea.x),
                      static_cast<double>(origin.y + inClientArea.y)});
}

void HeadlessWindow::setInnerSize(PhysicalSize size) {
  spec_.width = size.width;
  spec_.height = size.height;
}

RecordedReply::~RecordedReply() {
  if (!done()) abandon();
}

void RecordedReply::finish(SchemeResponse response) {
  // The first answer stands: once finished or abandoned, further calls change nothing. The thread
  // is checked first, so a call from another thread is counted without reading the answer's state.
  if (touchedOnOwnThread() && !done()) response_ = std::move(response);
}

void RecordedReply::abandon() {
  if (touchedOnOwnThread() && !done()) abandoned_ = true;
}

bool RecordedReply::touchedOnOwnThread() const {
  if (std::this_thread::get_id() == thread_) return true;
  offThreadTouches_.fetch_add(1);
  return false;
}

// Each feed copies the handler before calling it, as the real backend does: the call may
// destroy the window, and with it the handler that is running.
std::shared_ptr<RecordedReply> HeadlessWebView::feedSchemeRequest(const std::string& scheme,
                                                                  SchemeRequest request) {
  auto reply = std::make_shared<RecordedReply>();
  auto handler = setup_.schemeHandlers.find(scheme);
  if (handler == setup_.schemeHandlers.end()) {
    reply->abandon();  // an unknown scheme never reaches the application
    return reply;
  }
  // The handler shares ownership of the reply, so it may keep it and answer after this call
  // returns. Until then the caller sees a reply that is not done.
  const bool handled = loop_.upcall(
      [handler = handler->second, &request, reply] {
        handler(std::move(request), reply);
        return true;
      },
      false);
  // A failed handler answers nothing; like the engine's, the request then ends unanswered.
  if (!handled && !reply->done()) reply->abandon();
  return reply;
}

void HeadlessWebView::loadUrl(const std::string& url) {
  // Both URLs change together here, whereas startLoad() moves only url_ and leaves documentUrl_
  // behind until commitLoad().
  url_ = documentUrl_ = url;
  if (setup_.onDocumentCommitted) {
    loop_.post([handler = setup_.onDocumentCommitted, url] { handler(url); });
  }
}

void HeadlessWebView::commitLoad() {
  documentUrl_ = url_;
  if (!setup_.onDocumentCommitted) return;
  loop_.upcall([handler = setup_.onDocumentCommitted, this] { handler(documentUrl_); });
}

void HeadlessWebView::feedMessage(const std::string& message) {
  if (!setup_.onMessage) return;
  loop_.upcall([handler = setup_.onMessage, &message] { handler(message); });
}

bool HeadlessWebView::feedNavigation(const std::string& url) {
  // Without a handler navigation is allowed, but a handler that fails counts as a refusal through
  // the false fallback.
  if (!setup_.allowNavigation) return true;
  return loop_.upcall([handler = setup_.allowNavigation, &url] { return handler(url); }, false);
}

void HeadlessWebView::feedPageLoad(const std::string& url, bool finished) {
  if (!setup_.onPageLoad) return;
  loop_.upcall([handler = setup_.onPageLoad, &url, finished] { handler(url, finished); });
}

bool HeadlessWebView::feedMediaRequest() {
  // The opposite default to navigation: without a handler, capture is refused.
  if (!setup_.allowMediaCapture) return false;
  return loop_.upcall(
      [handler = setup_.allowMediaCapture, url = documentUrl_] { return handler(url); }, false);
}

void HeadlessWebView::clearBrowsingData(
    std::function<void(std::expected<void, std::string>)> done) {
  ++clears_;
  loop_.post([done = std::move(done)] { done({}); });
}

void HeadlessWebView::detach() {
  // With the handlers gone each feed takes its path for a missing one: scheme requests end
  // abandoned, navigation is allowed, media capture is refused and the rest do nothing.
  setup_.schemeHandlers.clear();
  setup_.onMessage = nullptr;
  setup_.allowNavigation = nullptr;
  setup_.onPageLoad = nullptr;
  setup_.onDocumentCommitted = nullptr;
  setup_.allowMediaCapture = nullptr;
}

void HeadlessWindow::requestClose() {
  // This only asks: the window stays as it is until the application calls destroy().
  if (destroyed_ || !callbacks_.closeRequested) return;
  loop_.post(callbacks_.closeRequested);
}

void HeadlessWindow::destroy() {
  // Setting the flag first makes a repeated call do nothing, so the destroyed callback is posted
  // at most once. The object itself lives on until its owner deletes it.
  if (std::exchange(destroyed_, true)) return;
  webView_.detach();
  for (const auto& view : furtherViews_) view->detach();
  if (callbacks_.destroyed) loop_.post(callbacks_.destroyed);
}

std::expected<std::unique_ptr<Window>, std::string> HeadlessPlatform::createWindow(
    const WindowSpec& spec, const WebViewSetup& setup, WindowCallbacks callbacks) {
  // Counts the windows created so far, including those destroyed since.
  ++windowsCreated_;
  return std::make_unique<HeadlessWindow>(loop_, screen_, spec, setup, std::move(callbacks));
}

}  // namespace zora::platform::headless
