// The grip's dots.
#include "skin/drawer/statusbar/win/BasicResizer.h"

#include "gui/win/StatusBar.h"
#include "skin/drawer/Paint.h"

namespace s::gui::drawer::statusbar::win {

// An empty or inverted rectangle paints nothing; otherwise only its width, height and the display
// scale reach the dot painter.
void BasicResizer::paint(CDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (dc == nullptr || left >= right || top >= bottom) {
    return;
  }
  ::s::gui::win::paintGripDots(dc, right - left, bottom - top, displayScale());
}

}  // namespace s::gui::drawer::statusbar::win
