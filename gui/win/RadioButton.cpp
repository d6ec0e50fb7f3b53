// The radio button: the state it learns from its control and its group, its listeners and
// bindings, its measuring, and painting through the scratch square.
#include "gui/win/RadioButton.h"

#include "gui/app/AppHooks.h"
#include "gui/drawer/ISkin.h"
#include "gui/events/Disabler.h"
#include "gui/events/Editabler.h"
#include "gui/events/Enabler.h"
#include "gui/events/UnEditabler.h"
#include "gui/win/Bindings.h"
#include "gui/win/CheckBox.h"
#include "gui/win/ChildWindow.h"
#include "gui/win/MemDC.h"
#include "imaging/win/BufferedImage.h"
#include "platform/lang/Localizer.h"

#include <windows.h>
#include <commctrl.h>

namespace s::gui::win {

// Calls reset so that a newly built button starts in the same state that a pooled one is returned
// in.
RadioButton::RadioButton() : CheckWidget(kRadioButtonClass) { reset(); }

RadioButton::~RadioButton() { reset(); }

// Clears the widget and check-widget state first, then gives back both binding listeners; the
// components they switched are not owned and stay alive.
void RadioButton::reset() {
  resetWidget();
  setBackgroundColor(255, 255, 255, false);
  useParentBackground(false);
  resetCheckWidget();
  releaseBinding(m_editableOnCheck);
  releaseBinding(m_uneditableOnUncheck);
}

drawer::IRadioButton* RadioButton::drawerOfSkin(drawer::ISkin* skin) {
  return skin != nullptr ? skin->getRadioButtonDrawer() : nullptr;
}

void RadioButton::onDrawerChanged() {
  if (getDrawer() != nullptr) {
    getDrawer()->applyToFonts(&m_normal, &m_disabled);
  }
}

void RadioButton::applyText() {
  if (handle() == nullptr) {
    return;
  }
  str::strbuffer::StrBuffer* shown = str::strbuffer::StrBuffer::take();
  doubleAmpersands(text()->getCStr(), shown);
  ::SetWindowTextW(handle(), shown->getCStr());
  shown->release();
}

// Only a checked state is pushed to a freshly made control. m_notify is false during the push, so
// the BM_SETCHECK that preWindowProc sees reports to no listener.
void RadioButton::applySettings() {
  if (m_checked) {
    // Silently: the state is the widget's own already.
    m_notify = false;
    ::SendMessageW(handle(), BM_SETCHECK, BST_CHECKED, 0);
    m_notify = true;
  }
}

// While the control exists, its state wins over the field, because the group can uncheck this
// button through the control without setChecked being called.
bool RadioButton::isChecked() {
  if (handle() != nullptr) {
    return ::SendMessageW(handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  return m_checked;
}

// m_notify decides whether preWindowProc reports the BM_SETCHECK sent below. It is set back to
// true afterwards, so clicks and group unchecks still report.
void RadioButton::setChecked(bool on, bool notify) {
  m_notify = notify;
  m_checked = on;
  if (handle() != nullptr) {
    ::SendMessageW(handle(), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  m_notify = true;
}

void RadioButton::bindEditable(IComponent* c) {
  editableOnCheck(c);
  uneditableOnUncheck(c);
}

void RadioButton::editableOnCheck(IComponent* c) {
  bindTarget(m_editableOnCheck, this, m_checkListeners, c);
}

void RadioButton::uneditableOnUncheck(IComponent* c) {
  bindTarget(m_uneditableOnUncheck, this, m_uncheckListeners, c);
}

// An unchanged state returns early, so listeners never hear a repeat. The enable or disable
// listeners are told before the widget itself changes.
void RadioButton::setEnabled(bool enabled) {
  if (enabled == isEnabled()) {
    return;
  }
  notifyListeners(enabled ? m_enableListeners : m_disableListeners, this, 0);
  Widget::setEnabled(enabled);
  if (getDrawer() != nullptr) {
    repaint();
  }
}

// The width is the text extent plus room for the ring: 18 pixels at scale 1 (extent 60 gives 78),
// or 24 times the scale from scale 2 on (60 at scale 2 gives 108). Empty text measures 0 wide, and
// the height is the text's alone.
void RadioButton::measure() {
  ::SendMessageW(handle(), WM_SETFONT, reinterpret_cast<WPARAM>(m_normal.getHandle()), TRUE);
  FontDC dc(handle(), m_normal);
  SIZE extent{0, 0};
  ::GetTextExtentPoint32W(dc.get(), text()->getCStr(), static_cast<int>(text()->getLength()),
                          &extent);
  const auto s = static_cast<int32_t>(app::appHooks().getDisplayScale());
  const int32_t width = extent.cx > 0 ? extent.cx + (s < 2 ? 18 * s : 24 * s) : 0;
  setMeasuredSize(width, extent.cy);
}

// The requested size is ignored; the button always takes its minimum size.
void RadioButton::setSizeWithinLimits(int32_t /*width*/, int32_t /*height*/) {
  setSize(getMinimumWidth(), getMinimumHeight());
}

void RadioButton::paintDrawer(CDC* dc, int32_t width, int32_t height) {
  image::win::BufferedImage* image =
      image::win::BufferedImage::takeSized(kScratchSize, kScratchSize);
  MemDC* scratch = image != nullptr ? MemDC::forImage(handle(), image, true) : nullptr;
  // When no scratch context can be made, nothing is painted. The image is given back here only in
  // that case; otherwise only the context is released at the end.
  if (scratch == nullptr) {
    if (image != nullptr) {
      image->release();
    }
    return;
  }
  // The drawer draws its ring enlarged over the real background, then shrinks it back into a
  // square of 13 pixels times the display scale.
  const auto s = static_cast<int32_t>(app::appHooks().getDisplayScale());
  // Copies the 13s-square vertically centred in the button into the 52 x 52 scratch with halftone
  // stretching, then restores the previous mode. For height 20 at scale 1, this copies rows 4 to
  // 16.
  const int previousMode = scratch->SetStretchBltMode(HALFTONE);
  ::StretchBlt(scratch->m_hDC, 0, 0, kScratchSize, kScratchSize, dc->m_hDC, 0, height / 2 - 6 * s,
               13 * s, 13 * s, SRCCOPY);
  scratch->SetStretchBltMode(previousMode);
  // Paints from the stored state, which preWindowProc keeps in step with the control.
  getDrawer()->paint(dc, scratch, 0, 0, width, height, m_checked, text()->getCStr(), &m_normal,
                     RGB(255, 255, 255));
  scratch->release();
}

bool RadioButton::preWindowProc(LRESULT* result, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == BM_SETCHECK) {
    // No comparison with the old state: the group unchecks every other member each time.
    m_checked = wParam == BST_CHECKED;
    if (m_notify) {
      notifyListeners(m_checked ? m_checkListeners : m_uncheckListeners, this, 0);
    }
    // Returns false so that the native control still handles the check change itself.
    return false;
  }
  return Widget::preWindowProc(result, message, wParam, lParam);
}

}  // namespace s::gui::win
