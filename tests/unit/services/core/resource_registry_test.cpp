// Resource registries: random ids redrawn on collision, typed lookups, closing, and the release
// of objects when their web view, window or the application goes.

#include <gtest/gtest.h>

#include <deque>

#include "services/core/image.h"
#include "services/core/resource_registries.h"

namespace zora {
namespace {

// Collisions are made repeatable by a scripted id source, and weak pointers to small images show
// the moment an object is let go. The id that add returns is the key for get and close, which
// answer a bad id with an error text. ResourceRegistries keeps one table per pair of owner kind
// and label, and a table has to be opened before find can return it. The last test passes a
// registry to readImage, which looks a number up as an id and reads an object as raw pixels. The
// empty type here is a Resource that is not an Image.
class Counter final : public Resource {};

std::shared_ptr<Image> tinyImage() {
  return std::make_shared<Image>(std::vector<std::uint8_t>{1, 2, 3, 4}, 1, 1);
}

TEST(ResourceRegistryTest, RedrawsAnIdTheTableAlreadyHolds) {
  // The first add takes one 7. The second draws 7, 7 and then 9, so two collisions in a row are
  // redrawn, and the empty queue at the end shows that all four draws were used.
  std::deque<ResourceId> draws = {7, 7, 7, 9};
  ResourceRegistry registry([&] {
    ResourceId next = draws.front();
    draws.pop_front();
    return next;
  });
  EXPECT_EQ(registry.add(tinyImage()), 7u);
  EXPECT_EQ(registry.add(tinyImage()), 9u);
  EXPECT_TRUE(draws.empty());
}

TEST(ResourceRegistryTest, LooksUpByIdAndType) {
  ResourceRegistry registry;
  const ResourceId image = registry.add(tinyImage());
  const ResourceId counter = registry.add(std::make_shared<Counter>());
  ASSERT_TRUE(registry.get<Image>(image));
  EXPECT_EQ((*registry.get<Image>(image))->rgba().size(), 4u);
  // The id exists but belongs to a Counter, and the error reads the same as for an id that is not
  // in the table.
  EXPECT_EQ(registry.get<Image>(counter).error(),
            "The resource id " + std::to_string(counter) + " is invalid.");
  // The base type matches the same id, so the refusal above came from the type and not from a
  // missing entry.
  EXPECT_TRUE(registry.get<Resource>(counter));
}

TEST(ResourceRegistryTest, ClosingTwiceFailsTheSecondTime) {
  ResourceRegistry registry([] { return 5u; });
  auto object = tinyImage();
  std::weak_ptr<Image> watch = object;
  // The move hands over the test's only strong reference; a copy kept here would stop the weak
  // pointer from expiring on close.
  registry.add(std::move(object));
  EXPECT_TRUE(registry.close(5));
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(registry.close(5).error(), "The resource id 5 is invalid.");
  EXPECT_EQ(registry.get<Image>(5).error(), "The resource id 5 is invalid.");
}

TEST(ResourceRegistriesTest, ARegistryLivesAsLongAsItsOwner) {
  using Owner = ResourceRegistries::Owner;
  ResourceRegistries registries;
  EXPECT_EQ(registries.find(Owner::Webview, "main"), nullptr);
  registries.open(Owner::Webview, "main");
  registries.open(Owner::Window, "main");
  auto webview = registries.find(Owner::Webview, "main");
  ASSERT_NE(webview, nullptr);
  EXPECT_NE(webview, registries.find(Owner::Window, "main"));  // same label, separate tables

  auto object = tinyImage();
  std::weak_ptr<Image> watch = object;
  const ResourceId rid = webview->add(std::move(object));
  registries.release(Owner::Webview, "main");
  EXPECT_TRUE(watch.expired());  // released even though a command still holds the registry
  // The held registry can still be called, but its table has been emptied, so the old id fails
  // like an unknown one.
  EXPECT_FALSE(webview->get<Image>(rid));
  EXPECT_EQ(registries.find(Owner::Webview, "main"), nullptr);
  EXPECT_NE(registries.find(Owner::Window, "main"), nullptr);
}

TEST(ResourceRegistriesTest, ExitReleasesEveryObject) {
  using Owner = ResourceRegistries::Owner;
  ResourceRegistries registries;
  registries.open(Owner::Webview, "main");
  registries.open(Owner::Window, "main");
  std::vector<std::weak_ptr<Image>> watches;
  for (ResourceRegistry* registry :
       {&registries.app(), registries.find(Owner::Webview, "main").get(),
        registries.find(Owner::Window, "main").get()}) {
    auto object = tinyImage();
    // The weak pointer has to be taken before the move: made from the emptied pointer it would
    // count as expired at once, and the final check would prove nothing.
    watches.push_back(object);
    registry->add(std::move(object));
  }
  registries.releaseAll();
  for (const auto& watch : watches) EXPECT_TRUE(watch.expired());
}

TEST(ImageArgumentTest, ReadsARidOrPixelsAndRefusesEncodedInput) {
  ResourceRegistry registry([] { return 3u; });
  registry.add(tinyImage());
  using nlohmann::json;
  auto fromRid = readImage(json(3), registry);
  ASSERT_TRUE(fromRid);
  EXPECT_EQ((*fromRid)->rgba(), (std::vector<std::uint8_t>{1, 2, 3, 4}));
  // A 2x1 RGBA image would need 2 * 1 * 4 = 8 bytes, yet two are accepted, so readImage does not
  // compare the length with the dimensions.
  auto fromPixels = readImage(json{{"rgba", {9, 9}}, {"width", 2}, {"height", 1}}, registry);
  ASSERT_TRUE(fromPixels);
  EXPECT_EQ((*fromPixels)->width(), 2u);
  EXPECT_EQ((*fromPixels)->rgba().size(), 2u);  // kept as given

  // Only id 3 is registered, so 4 fails with the registry's own message. 256 is one more than a
  // byte can hold and is refused rather than wrapped to 0.
  const std::vector<std::pair<json, std::string>> refusals = {
      {json(4), "The resource id 4 is invalid."},
      {json("icon.png"), kNoDecodingFromPath},
      {json::array({137, 80, 78, 71}), kNoDecodingFromBytes},
      {json{{"rgba", json::array()}, {"width", 1}}, "missing field `height`"},
      {json{{"rgba", json::array({256})}, {"width", 1}, {"height", 1}},
       "invalid value: integer `256`, expected u8"},
      {json(true), "invalid type: boolean `true`, expected an image rid or an RGBA object"},
  };
  for (const auto& [value, error] : refusals) {
    auto image = readImage(value, registry);
    ASSERT_FALSE(image) << value.dump();
    EXPECT_EQ(image.error(), error) << value.dump();
  }
}

}  // namespace
}  // namespace zora
