#pragma once
// Image objects: raw RGBA pixels with their size, held by rid in a resource registry. Other
// services read their image arguments (window, menu and tray icons) through readImage.

#include <cstdint>
#include <expected>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge/json_read.h"
#include "services/core/resource_registry.h"

namespace zora {

class Image final : public Resource {
 public:
  // The bytes are kept as given; nothing checks that they fill width x height.
  Image(std::vector<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height)
      : rgba_(std::move(rgba)), width_(width), height_(height) {}

  const std::vector<std::uint8_t>& rgba() const { return rgba_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }

 private:
  std::vector<std::uint8_t> rgba_;
  std::uint32_t width_;
  std::uint32_t height_;
};

// This build decodes no image file formats; these are the answers to encoded input.
inline constexpr const char* kNoDecodingFromBytes =
    "Cannot decode an image from bytes: this build has no ICO or PNG support.";
inline constexpr const char* kNoDecodingFromPath =
    "Cannot decode an image from a path: this build has no ICO or PNG support.";

// An image argument: the rid of an image in `registry`, or an object with `rgba`, `width` and
// `height`. A path (a string) or encoded bytes (an array) fail as undecodable.
std::expected<std::shared_ptr<const Image>, std::string> readImage(
    const PageJson& value, const ResourceRegistry& registry);

}  // namespace zora
