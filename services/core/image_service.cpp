/*
 * Serves the image commands by storing Image objects in the calling web view's registry and
 * letting the page refer to them by rid. An image is stored by new, and rgba and size look it up
 * again, while the two decoding commands end in an error whatever they are given. Arguments are
 * read before the registry is fetched, so a malformed call fails without touching it.
 */
#include "services/core/image_service.h"

#include "bridge/arguments.h"
#include "services/core/image.h"
#include "services/core/resource_registries.h"

namespace zora::services::core {
namespace {

using nlohmann::json;
using Result = std::expected<json, std::string>;

Result newImage(Invocation& call) {
  Arguments args(call);
  auto rgba = args.required<std::vector<std::uint8_t>>("rgba");
  if (!rgba) return std::unexpected(rgba.error());
  auto width = args.required<std::uint32_t>("width");
  if (!width) return std::unexpected(width.error());
  auto height = args.required<std::uint32_t>("height");
  if (!height) return std::unexpected(height.error());
  auto registry = callerRegistry(call);
  if (!registry) return std::unexpected(registry.error());
  // The pixels are moved into the image, and the answer is the rid under which rgba and size find
  // it.
  return (*registry)->add(std::make_shared<Image>(std::move(*rgba), *width, *height));
}

// The argument is read like any other, then refused: this build decodes no image files.
template <class T>
CommandSpec undecodable(const char* key, const char* refusal) {
  // Both texts are captured as bare pointers, so they must outlive the command table. The callers
  // pass string literals and constants, which do.
  return valueCommand(CommandThread::Main, [key, refusal](Invocation& call) -> Result {
    // A missing or mistyped argument is answered with its own error, so the page can tell a
    // malformed call from an unsupported one.
    auto input = Arguments(call).required<T>(key);
    if (!input) return std::unexpected(input.error());
    return std::unexpected(refusal);
  });
}

// An image of the calling web view, answered through `describe`. Answers keep their members in
// the order they are built: the size is `width`, then `height`.
template <class Fn>
CommandSpec imageQuery(Fn describe) {
  using Answer = std::expected<nlohmann::ordered_json, std::string>;
  // The callable is captured by copy because imageQuery has long returned when the command runs.
  return valueCommand(CommandThread::Main, [describe](Invocation& call) -> Answer {
    auto rid = Arguments(call).required<ResourceId>("rid");
    if (!rid) return std::unexpected(rid.error());
    auto registry = callerRegistry(call);
    if (!registry) return std::unexpected(registry.error());
    auto image = (*registry)->get<Image>(*rid);
    if (!image) return std::unexpected(image.error());
    // The local result keeps the image alive while the answer is built, so the reference passed on
    // stays valid even if the page's rid is closed.
    return describe(**image);
  });
}

class ImageService final : public ServicePlugin {
 public:
  ImageService() : ServicePlugin("image") {}
  const CommandTable& commands() const override {
    // Kept after the first call, since a reference to it is returned. The rgba command answers an
    // array with one number per byte.
    static const CommandTable kCommands = {
        {"new", valueCommand(CommandThread::Main, newImage)},
        {"from_bytes", undecodable<std::vector<std::uint8_t>>("bytes", kNoDecodingFromBytes)},
        {"from_path", undecodable<std::string>("path", kNoDecodingFromPath)},
        {"rgba",
         imageQuery([](const Image& image) { return nlohmann::ordered_json(image.rgba()); })},
        {"size", imageQuery([](const Image& image) {
           // A 16 by 8 image answers {"width":16,"height":8}.
           return nlohmann::ordered_json{{"width", image.width()}, {"height", image.height()}};
         })},
    };
    return kCommands;
  }
};

}  // namespace

std::unique_ptr<ServicePlugin> makeImageService() {
  return std::make_unique<ImageService>();
}

}  // namespace zora::services::core
