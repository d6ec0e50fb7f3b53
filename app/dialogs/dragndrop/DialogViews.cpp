// The converter window's two views, the small and the large one: the switch between them and
// the sizes each keeps.
#include "app/dialogs/dragndrop/Dialog.h"

#include "core/map/IMappedData.h"
#include "gui/IComponent.h"
#include "gui/win/Box.h"
#include "gui/win/Button.h"
#include "gui/win/GroupBox.h"
#include "gui/win/Spacer.h"
#include "gui/win/Window.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace s::gui::dialogs::dragndrop {

namespace {

/// The view button's text in the large view, which goes back to the small one.
constexpr int32_t kCompactViewTextId = 1006000;
/// The large view opens a gap above and below the keep-on-top check box.
constexpr int32_t kLargeViewGapAbove = 5;
constexpr int32_t kLargeViewGapBelow = 9;

/// Lays out every box below `component` before the component itself. A box keeps the minimum
/// size of its contents from its last layout, and a layout from the top only lays out again the
/// boxes whose size it changes: after new texts only a box laid out after its children knows
/// what they need.
void layOutFromBelow(IComponent* component) {
  for (int32_t i = 0, n = component->getChildCount(); i < n; ++i) {
    layOutFromBelow(component->getChild(i));
  }
  if (component->isContainer()) {
    component->relayout();
  }
}

/// A stored size and the frame as one window size, within what a window size can hold (a
/// hand-edited registry may hold any number).
int32_t withFrame(int32_t client, int32_t frame) {
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(client) + frame, 0,
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

void Dialog::getClientSize(int32_t* width, int32_t* height) {
  RECT client{};
  ::GetClientRect(m_window->getHandle(), &client);
  *width = client.right - client.left;
  *height = client.bottom - client.top;
}

void Dialog::readViewSize(bool compact) {
  int32_t clientWidth = 0;
  int32_t clientHeight = 0;
  getClientSize(&clientWidth, &clientHeight);
  // The defaults are the window's whole size.
  int32_t width = (compact ? getDefaultSmallWidth() : getDefaultLargeWidth()) -
                  (m_window->getWidth() - clientWidth);
  int32_t height = (compact ? getDefaultSmallHeight() : getDefaultLargeHeight()) -
                   (m_window->getHeight() - clientHeight);
  m_viewSizeDefault = true;
  if (m_settings != nullptr) {
    const WCHAR* widthKey = compact ? u"SmallWidth" : u"LargeWidth";
    const WCHAR* heightKey = compact ? u"SmallHeight" : u"LargeHeight";
    m_viewSizeDefault = !m_settings->hasKey(settingsKey(m_viewSection), widthKey) &&
                        !m_settings->hasKey(settingsKey(m_viewSection), heightKey);
    width = m_settings->getInt32(settingsKey(m_viewSection), widthKey, width);
    height = m_settings->getInt32(settingsKey(m_viewSection), heightKey, height);
  }
  m_viewClientWidth = width;
  m_viewClientHeight = height;
}

void Dialog::takeUserSize() {
  HWND frame = m_window->getHandle();
  if (m_fittedClientWidth < 0 || ::IsIconic(frame) || ::IsZoomed(frame)) {
    return;
  }
  int32_t width = 0;
  int32_t height = 0;
  getClientSize(&width, &height);
  if (width != m_fittedClientWidth || height != m_fittedClientHeight) {
    m_viewClientWidth = width;
    m_viewClientHeight = height;
    m_viewSizeDefault = false;
  }
}

void Dialog::fitFrameToldLate() {
  HWND frame = m_window != nullptr ? m_window->getHandle() : nullptr;
  if (!m_viewSizeDefault || m_fittedClientWidth < 0 || frame == nullptr || ::IsIconic(frame) ||
      ::IsZoomed(frame)) {
    return;
  }
  int32_t clientWidth = 0;
  int32_t clientHeight = 0;
  getClientSize(&clientWidth, &clientHeight);
  if (m_window->getWidth() - clientWidth == m_sizedFrameWidth &&
      m_window->getHeight() - clientHeight == m_sizedFrameHeight) {
    return;
  }
  readViewSize(m_compact);
  sizeView(false);
}

void Dialog::sizeView(bool remeasure) {
  int32_t clientWidth = 0;
  int32_t clientHeight = 0;
  getClientSize(&clientWidth, &clientHeight);
  m_sizedFrameWidth = m_window->getWidth() - clientWidth;
  m_sizedFrameHeight = m_window->getHeight() - clientHeight;
  m_window->setSize(withFrame(m_viewClientWidth, m_window->getWidth() - clientWidth),
                    withFrame(m_viewClientHeight, m_window->getHeight() - clientHeight));
  if (remeasure) {
    layOutFromBelow(m_window);
  }
  m_window->doLayout();
  m_window->doLayout();
  m_window->fitToPreferredSize();
  getClientSize(&m_fittedClientWidth, &m_fittedClientHeight);
}

void Dialog::storeViewSize(bool compact) {
  if (m_window == nullptr || m_settings == nullptr || m_fittedClientWidth < 0) {
    return;
  }
  takeUserSize();
  const WCHAR* section = settingsKey(m_viewSection);
  m_settings->setInt32(section, compact ? u"SmallWidth" : u"LargeWidth", m_viewClientWidth);
  section = settingsKey(m_viewSection);
  m_settings->setInt32(section, compact ? u"SmallHeight" : u"LargeHeight", m_viewClientHeight);
}

void Dialog::setCompactView(bool compact, bool save) {
  if (save) {
    storeViewSize(!compact);
  }
  const int32_t s = m_displayScale;
  if (m_spacerAbove != nullptr) {
    m_spacerAbove->setFixedHeight(compact ? 0 : kLargeViewGapAbove * s);
    m_spacerBelow->setFixedHeight(compact ? 0 : kLargeViewGapBelow * s);
  }
  if (m_leftColumn != nullptr && showsLeftColumn()) {
    if (compact) {
      m_leftColumn->setMinimumWidth(0);
      m_leftColumn->setWidthPercent(100, false);
      m_leftColumn->alignRight();
    } else {
      m_leftColumn->setMinimumWidth(getLeftColumnMinimumWidth());
      m_leftColumn->setFixedWidth(-1, false);
      m_leftColumn->alignCenter();
    }
  }
  if (m_dropBox != nullptr) {
    if (compact) {
      m_dropBox->getContent()->alignCenter();
    } else {
      m_dropBox->getContent()->alignLeft();
    }
  }
  if (m_mainArea != nullptr) {
    if (compact) {
      m_mainArea->setVertical();
    } else {
      m_mainArea->setHorizontal();
    }
  }
  if (m_rightColumn != nullptr) {
    if (compact) {
      m_rightColumn->setFixedHeight(-1, false);
    } else {
      m_rightColumn->setHeightPercent(100, false);
    }
  }
  if (m_optionsPanel != nullptr) {
    auto* panel = static_cast<gui::win::Box*>(m_optionsPanel);
    if (compact) {
      panel->setFixedWidth(0, false);
      panel->setFixedHeight(0, false);
    } else {
      panel->setWidthPercent(100, false);
      panel->setHeightPercent(100, false);
    }
  }
  if (m_dropTopBox != nullptr) {
    if (compact) {
      m_dropTopBox->setFixedHeight(-1, false);
      m_dropTopBox->setWidthPercent(100, false);
    } else {
      m_dropTopBox->setFixedWidth(0, false);
      m_dropTopBox->setFixedHeight(0, false);
    }
  }
  if (m_viewButton != nullptr) {
    if (hasRightClickTransform()) {
      m_viewButton->setTextId(compact ? kAdvancedViewTextId : kCompactViewTextId);
    } else if (m_buttonRow != nullptr) {
      m_buttonRow->setFixedHeight(0, false);
    }
  }
  m_compact = compact;
  if (m_window != nullptr) {
    readViewSize(compact);
    sizeView(false);
  }
  if (m_settings != nullptr) {
    m_settings->setBool(settingsKey(u"View"), u"CompactView", compact);
  }
}

void Dialog::switchView() {
  m_window->show(false, false);
  setCompactView(!m_compact, true);
  m_window->show(true, true);
}
}  // namespace s::gui::dialogs::dragndrop
