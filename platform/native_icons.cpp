/*
 * Answers two questions from one constant table: whether a name is a known native icon, and which
 * freedesktop icon stands in for it. Both go through the same lookup, so they agree on what counts
 * as known. They differ for names listed without a counterpart: "MobileMe" is a native name, yet
 * has no freedesktop name.
 */
#include "platform/native_icons.h"

#include <algorithm>
#include <array>

namespace zora::platform {
namespace {

struct IconName {
  std::string_view native;
  std::string_view freedesktop;  // empty: no counterpart
};

// The size is written out and must follow the rows: too many fail to compile, while too few leave
// blank entries that an empty name would match. Native names are unique, but several may share a
// freedesktop name, as "Everyone" and "UserGroup" do.
constexpr std::array<IconName, 56> kIcons = {{
    {"Add", "list-add"},
    {"Advanced", "preferences-other"},
    {"Bluetooth", "bluetooth"},
    {"Bookmarks", "bookmark-new"},
    {"Caution", "dialog-warning"},
    {"ColorPanel", "preferences-color"},
    {"ColumnView", "view-column"},
    {"Computer", "computer"},
    {"EnterFullScreen", "view-fullscreen"},
    {"Everyone", "system-users"},
    {"ExitFullScreen", "view-restore"},
    {"FlowView", "view-grid"},
    {"Folder", "folder"},
    {"FolderBurnable", "media-optical"},
    {"FolderSmart", "folder-saved-search"},
    {"FollowLinkFreestanding", "go-jump"},
    {"FontPanel", "preferences-desktop-font"},
    {"GoLeft", "go-previous"},
    {"GoRight", "go-next"},
    {"Home", "go-home"},
    {"IChatTheater", ""},
    {"IconView", "view-grid"},
    {"Info", "dialog-information"},
    {"InvalidDataFreestanding", "dialog-error"},
    {"LeftFacingTriangle", "pan-start"},
    {"ListView", "view-list"},
    {"LockLocked", "changes-prevent"},
    {"LockUnlocked", "changes-allow"},
    {"MenuMixedState", "list-remove"},
    {"MenuOnState", "object-select"},
    {"MobileMe", ""},
    {"MultipleDocuments", "edit-copy"},
    {"Network", "network-workgroup"},
    {"Path", "folder-open"},
    {"PreferencesGeneral", "preferences-system"},
    {"QuickLook", "edit-find"},
    {"RefreshFreestanding", "view-refresh"},
    {"Refresh", "view-refresh"},
    {"Remove", "list-remove"},
    {"RevealFreestanding", "system-search"},
    {"RightFacingTriangle", "pan-end"},
    {"Share", "emblem-shared"},
    {"Slideshow", "media-playback-start"},
    {"SmartBadge", "emblem-system"},
    {"StatusAvailable", "user-available"},
    {"StatusNone", "user-offline"},
    {"StatusPartiallyAvailable", "user-away"},
    {"StatusUnavailable", "user-busy"},
    {"StopProgressFreestanding", "process-stop"},
    {"StopProgress", "process-stop"},
    {"TrashEmpty", "user-trash"},
    {"TrashFull", "user-trash-full"},
    {"User", "avatar-default"},
    {"UserAccounts", "system-users"},
    {"UserGroup", "system-users"},
    {"UserGuest", "avatar-default"},
}};

// Compares exactly, including case, row by row; the table is not strictly sorted
// ("RefreshFreestanding" precedes "Refresh"), so a binary search would not work. The pointer
// refers into the constant table and stays valid.
const IconName* find(std::string_view name) {
  auto found = std::ranges::find(kIcons, name, &IconName::native);
  return found == kIcons.end() ? nullptr : &*found;
}

}  // namespace

bool isNativeIconName(std::string_view name) {
  return find(name) != nullptr;
}

std::optional<std::string_view> freedesktopIconName(std::string_view nativeName) {
  const IconName* icon = find(nativeName);
  if (!icon || icon->freedesktop.empty()) return std::nullopt;
  // The view refers to a string literal, so callers may keep it.
  return icon->freedesktop;
}

}  // namespace zora::platform
