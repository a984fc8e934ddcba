/*
 * Turns an image argument into a shared Image by looking at its JSON type. Strings and arrays are
 * refused, an object is built into a new image on the spot, and anything else is read as a rid and
 * looked up in the registry. An image built from an object is not registered, so it lives only as
 * long as its holders.
 */
#include "services/core/image.h"

#include "bridge/json_read.h"

namespace zora {
namespace {

std::expected<std::shared_ptr<const Image>, std::string> imageFromPixels(const PageJson& value) {
  auto field = [&](const char* key) -> const PageJson* {
    auto found = value.find(key);
    return found == value.end() ? nullptr : &*found;
  };
  // Presence is checked for all three members before any is converted, so a missing height is
  // reported even when rgba is malformed. The dereferences below rely on this loop.
  for (const char* key : {"rgba", "width", "height"}) {
    if (!field(key)) return std::unexpected(std::string("missing field `") + key + "`");
  }
  auto rgba = readJson<std::vector<std::uint8_t>>(*field("rgba"));
  if (!rgba) return std::unexpected(rgba.error());
  auto width = readJson<std::uint32_t>(*field("width"));
  if (!width) return std::unexpected(width.error());
  auto height = readJson<std::uint32_t>(*field("height"));
  if (!height) return std::unexpected(height.error());
  return std::make_shared<const Image>(std::move(*rgba), *width, *height);
}

}  // namespace

std::expected<std::shared_ptr<const Image>, std::string> readImage(
    const PageJson& value, const ResourceRegistry& registry) {
  if (value.is_string()) return std::unexpected(kNoDecodingFromPath);
  if (value.is_array()) return std::unexpected(kNoDecodingFromBytes);
  if (value.is_object()) return imageFromPixels(value);
  auto rid = readJson<ResourceId>(value);
  if (!rid) return std::unexpected(invalidType(value, "an image rid or an RGBA object"));
  auto image = registry.get<Image>(*rid);
  if (!image) return std::unexpected(image.error());
  return std::shared_ptr<const Image>(std::move(*image));
}

}  // namespace zora
