// Files dragged over a window reach its pages as the four drag events, with their paths and
// physical positions in the window's client area; web views that do not accept drops send
// nothing.

#include <gtest/gtest.h>

#include "tests/unit/services/core/core_services_fixture.h"

namespace zora::services::core {
namespace {

using namespace coretest;  // NOLINT: the fixture and its helpers
using nlohmann::json;
using platform::FileDrag;
using Phase = platform::FileDrag::Phase;

constexpr const char* kDragEvents[] = {"native://drag-enter", "native://drag-over",
                                       "native://drag-drop", "native://drag-leave"};

// The window "second" accepts drops, as windows do unless their description says otherwise; the
// product's main window does not.
class FileDragTest : public AppearanceTest {
 protected:
  // The page of `webview` listens to every drag event with `target`.
  void listenToDrags(const std::string& webview, const json& target) {
    for (const char* event : kDragEvents) {
      ASSERT_TRUE(call("plugin:event|listen",
                       {{"event", event}, {"target", target}, {"handler", 7}}, webview)
                      .starts_with("ok "))
          << event;
    }
  }

  // Plays the drag over `webview` of `window`; answers what that page was sent.
  std::vector<std::string> drag(const std::string& window, const std::string& webview,
                                const FileDrag& drag) {
    const auto before = scripts(webview).size();
    onMain(
        [&] { static_cast<HeadlessWindow&>(*app_->window(window)).feedFileDrag(webview, drag); });
    onMain([] {});  // the report and the dispatch are loop jobs of their own
    onMain([] {});
    auto all = scripts(webview);
    return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
  }

  static std::string dispatched(std::string_view event, std::string_view payload) {
    return fmt::format("({{event: '{}', payload: {}}}", event, payload);
  }
};

TEST_F(FileDragTest, EachPhaseReachesThePageWithItsPayload) {
  listenToDrags("second", {{"kind", "Window"}, {"label", "second"}});
  const std::vector<std::string> paths = {"/tmp/a b.txt", "/home/u/Bilder/\u00e4.png"};
  struct Case {
    FileDrag drag;
    std::string event;
    std::string payload;
  };
  const std::vector<Case> cases = {
      {{Phase::Enter, paths, {12, 34}},
       "native://drag-enter",
       R"({"paths":["/tmp/a b.txt","/home/u/Bilder/ä.png"],"position":{"x":12,"y":34}})"},
      {{Phase::Over, {}, {40, 50}},
       "native://drag-over",
       R"({"paths":null,"position":{"x":40,"y":50}})"},
      {{Phase::Drop, paths, {41, 52}},
       "native://drag-drop",
       R"({"paths":["/tmp/a b.txt","/home/u/Bilder/ä.png"],"position":{"x":41,"y":52}})"},
      {{Phase::Drop, {}, {0, 0}}, "native://drag-drop", R"({"paths":[],"position":{"x":0,"y":0}})"},
      {{Phase::Leave, {}, {}}, "native://drag-leave", "null"},
  };
  for (const Case& c : cases) {
    auto sent = drag("second", "second", c.drag);
    ASSERT_EQ(sent.size(), 1u) << c.event;
    EXPECT_TRUE(sent.front().contains(dispatched(c.event, c.payload))) << sent.front();
  }
}

// The events go to every target that carries the window's label.
TEST_F(FileDragTest, TheWindowsLabelAddressesTheEventsWhateverTheTargetKind) {
  const std::vector<std::pair<json, bool>> targets = {
      {{{"kind", "AnyLabel"}, {"label", "second"}}, true},
      {{{"kind", "Webview"}, {"label", "second"}}, true},
      {{{"kind", "WebviewWindow"}, {"label", "second"}}, true},
      {{{"kind", "Any"}}, true},
      {{{"kind", "Window"}, {"label", "main"}}, false},
      {{{"kind", "App"}}, false},
  };
  for (const auto& [target, hears] : targets) {
    call("plugin:event|listen",
         {{"event", "native://drag-leave"}, {"target", target}, {"handler", 7}}, "second");
    auto sent = drag("second", "second", {.phase = Phase::Leave});
    EXPECT_EQ(sent.size(), hears ? 1u : 0u) << target.dump();
    // Fresh listeners for the next target.
    onMain([&] { webView("second")->commitLoad(); });
    onMain([] {});
  }
}

TEST_F(FileDragTest, AWindowOrWebViewThatRefusesDropsSendsNothing) {
  listenToDrags("main", {{"kind", "Any"}});
  EXPECT_TRUE(drag("main", "main", {Phase::Enter, {"/tmp/x"}, {1, 1}}).empty());
  EXPECT_TRUE(drag("main", "main", {Phase::Drop, {"/tmp/x"}, {1, 1}}).empty());

  auto place = [](const std::string& label, bool drops) {
    return json{{"windowLabel", "second"},
                {"label", label},
                {"options",
                 {{"url", std::string(kOrigin) + "/" + label},
                  {"x", 100},
                  {"y", 60},
                  {"width", 200},
                  {"height", 100},
                  {"dragDropEnabled", drops}}}};
  };
  ASSERT_EQ(call("plugin:webview|create_webview", place("open", true)), "ok null");
  ASSERT_EQ(call("plugin:webview|create_webview", place("closed", false)), "ok null");
  for (const char* view : {"open", "closed"}) {
    listenToDrags(view, {{"kind", "Any"}});
  }
  EXPECT_TRUE(drag("second", "closed", {Phase::Enter, {"/tmp/x"}, {5, 6}}).empty());
  // A further web view's drags count from the window's corner, and reach every page that
  // listens to its window's label.
  auto sent = drag("second", "open", {Phase::Enter, {"/tmp/x"}, {5, 6}});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent.front().contains(
      dispatched("native://drag-enter", R"({"paths":["/tmp/x"],"position":{"x":105,"y":66}})")))
      << sent.front();
}

}  // namespace
}  // namespace zora::services::core
