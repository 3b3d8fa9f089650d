#pragma once
// The menu "MainMenu": its popups and items in order, with their command ids.

#include "frame/MenuDescription.h"

namespace zorv {

// The list of child windows goes to the "&Windows" popup, at position 2.
const MenuDescription& MainMenu();

} // namespace zorv
