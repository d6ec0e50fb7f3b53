// The About window as the program makes it, through its hooks: the tests of its picture, its
// size at a scale and its place over its owner open it so.
#pragma once

#include "app/win/AppBase.h"
#include "gui/app/AppHooks.h"
#include "gui/app/IAppWindow.h"
#include "gui/dialogs/About3.h"

namespace lumetra::apptest {

/// The About window of `app` as its hooks describe it, not open yet, with the app's texts and
/// settings; null when the hooks describe none. `description` gets the description, which the
/// caller releases after the About window.
inline s::gui::dialogs::About3* aboutThroughHooks(s::app::win::AppBase* app,
                                                  s::app::IAppWindow** description) {
  *description =
      s::app::appHooks().makeAppWindow(app, u"AboutWindow", 340, 285, u"Close", u"Classic LG");
  if (*description == nullptr) {
    return nullptr;
  }
  s::gui::dialogs::About3* about = s::gui::dialogs::About3::take();
  about->setWindowDescription(*description);
  about->setLocalizer(app->getLocalizer());
  about->setSettings(app->getSettings());
  about->setSkinner((*description)->getSkinner());
  return about;
}

}  // namespace lumetra::apptest
