/*
 * Turns a chosen menu node into its effect: predefined nodes go to the backend's callback, and
 * check nodes flip before the click is reported, so listeners read the new state.
 */
#include "platform/menu_choice.h"

namespace zora::platform {

void chooseItem(MenuNode& item, const MenuChoice& choice) {
  if (item.kind() == MenuKind::Predefined) {
    if (item.standardItem() != StandardItem::Separator && choice.standard) {
      choice.standard(item.standardItem(), item);
    }
    return;
  }
  if (!item.isClickable() || !item.isEnabled()) return;
  if (item.kind() == MenuKind::Check) item.setChecked(!item.isChecked());
  // A copy: the listener may replace itself.
  if (auto clicked = choice.clicked) clicked(item.id());
}

}  // namespace zora::platform
