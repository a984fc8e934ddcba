#pragma once
// The window commands that change settings beyond the on-off switches: size limits, icon,
// cursor, attention, background and theme, and the settings of other systems' windows, which are
// checked and then left alone.

#include "bridge/invocation.h"

namespace zora::services::core {

// The table with these commands added.
CommandTable withWindowSettings(CommandTable table);

}  // namespace zora::services::core
