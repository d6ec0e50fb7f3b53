// The converter window's menus: the menu bar with its File, View, Language and About menus, and
// what their commands do.
#include "app/dialogs/dragndrop/Dialog.h"

#include "app/win/AppBase.h"
#include "app/win/AppWindow.h"
#include "core/file/win/PathWin.h"
#include "core/file/win/Shortcuts.h"
#include "core/file/win/ShownPath.h"
#include "core/map/IMappedData.h"
#include "core/str/strarray/StrArray.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "core/system/win/Shell.h"
#include "gui/dialogs/About3.h"
#include "gui/dialogs/win/FileOpener.h"
#include "gui/dialogs/win/FolderSelector.h"
#include "gui/menuitem/MenuItem.h"
#include "gui/win/CheckBox.h"
#include "gui/win/MenuEx.h"
#include "gui/win/PopupMenu.h"
#include "gui/win/Window.h"
#include "platform/lang/LangPack.h"
#include "platform/lang/Localizer.h"
#include "skin/drawer/Skinner.h"

namespace s::gui::dialogs::dragndrop {

namespace {

using file::win::PathWin;

// The web pages the menus open: translating, more programs.
constexpr int32_t kTranslatePageTextId = 108500;
constexpr int32_t kMoreSoftwarePageTextId = 108000;
// The menus' titles and entries.
constexpr int32_t kFileMenuTextId = 608000;
constexpr int32_t kBrowseTextId = 608100;
// The browse dialog's one filter: its description and its pattern.
constexpr int32_t kBrowseFilterTextId = 608120;
constexpr int32_t kBrowsePatternTextId = 608121;
constexpr int32_t kOutputFolderMenuTextId = 608200;
// Each output-folder entry has a short text for its own sub-menu and an "Output to:" text for the
// File menu.
constexpr int32_t kSameFolderTextId = 608210;
constexpr int32_t kSameFolderInFileMenuTextId = 608211;
constexpr int32_t kSubFolderTextId = 608220;
constexpr int32_t kSubFolderInFileMenuTextId = 608221;
constexpr int32_t kDesktopTextId = 608230;
constexpr int32_t kDesktopInFileMenuTextId = 608231;
constexpr int32_t kOtherFolderTextId = 608250;
constexpr int32_t kOtherFolderInFileMenuTextId = 608251;
/// "Output to: ", before the chosen folder's path in the File menu.
constexpr int32_t kCustomFolderInFileMenuTextId = 608249;
/// The folder browser's prompt for another output folder.
constexpr int32_t kChooseFolderPromptTextId = 608255;
constexpr int32_t kViewMenuTextId = 609000;
constexpr int32_t kKeepOnTopMenuTextId = 609100;
constexpr int32_t kRightClickTransformTextId = 609200;
constexpr int32_t kEasyDragTextId = 609300;
constexpr int32_t kCloseOnMiddleClickTextId = 609350;
constexpr int32_t kAskConfirmationTextId = 400390;
constexpr int32_t kLanguageMenuTextId = 700000;
constexpr int32_t kTranslateTextId = 700001;
constexpr int32_t kAboutMenuTextId = 701000;
constexpr int32_t kVersionInformationTextId = 701100;
constexpr int32_t kProductPageTextId = 701200;
constexpr int32_t kFeedbackTextId = 701300;
constexpr int32_t kMoreSoftwareTextId = 107000;

// Makes a menu entry that carries its command id and the localizer. A negative text id leaves the
// text unset, for entries whose text the caller fills in afterwards, as the language entries and
// the custom output-folder entry are.
menuitem::MenuItem* menuEntry(int32_t commandId, int32_t textId, lang::Localizer* localizer) {
  menuitem::MenuItem* item = menuitem::MenuItem::take();
  item->commandId = commandId;
  item->localizer = localizer;
  if (textId >= 0) {
    item->setTextId(textId);
  }
  return item;
}

// An entry marked only as a separator; it gets no command id and no localizer.
menuitem::MenuItem* separatorEntry() {
  menuitem::MenuItem* item = menuitem::MenuItem::take();
  item->separator = true;
  return item;
}

// A pop-up menu whose title is the localizer's text for titleId.
gui::win::PopupMenu* makeMenu(int32_t titleId, lang::Localizer* localizer) {
  gui::win::PopupMenu* menu = gui::win::PopupMenu::take();
  menu->setLocalizer(localizer);
  menu->setTitleId(titleId);
  return menu;
}
}  // namespace

// Builds the File menu: Browse, a separator, then the output-folder entries. These go straight
// into the File menu or into a sub-menu of their own, as putsOutputFolderInFileMenu decides. The
// same flag picks, for each entry, the "Output to:" text id or the short one.
void Dialog::buildFileMenu() {
  lang::Localizer* texts = m_localizer;
  m_fileMenu = makeMenu(kFileMenuTextId, texts);
  m_fileMenu->add(menuEntry(kCommandBrowse, kBrowseTextId, texts));
  m_fileMenu->add(separatorEntry());
  const bool inFileMenu = putsOutputFolderInFileMenu();
  if (inFileMenu) {
    // The output-folder entries then share the File menu, so m_outputFolderMenu and m_fileMenu are
    // the same menu; firstOutputEntryPosition counts Browse and its separator for this case.
    m_outputFolderMenu = m_fileMenu;
  } else {
    m_outputFolderMenu = makeMenu(kOutputFolderMenuTextId, texts);
  }
  m_outputFolderMenu->add(menuEntry(kCommandOutputSameFolder,
                                    inFileMenu ? kSameFolderInFileMenuTextId : kSameFolderTextId,
                                    texts));
  m_outputFolderMenu->add(menuEntry(
      kCommandOutputSubFolder, inFileMenu ? kSubFolderInFileMenuTextId : kSubFolderTextId, texts));
  m_outputFolderMenu->add(menuEntry(kCommandOutputDesktop,
                                    inFileMenu ? kDesktopInFileMenuTextId : kDesktopTextId, texts));
  // The custom entry exists only once a custom path is known. Its text is that path, so it is made
  // with no text id and filled in by makeCustomEntryText.
  if (m_customOutputPath->getLength() != 0) {
    m_outputFolderMenu->add(menuEntry(kCommandOutputCustom, -1, texts));
    makeCustomEntryText();
  }
  m_outputFolderMenu->add(separatorEntry());
  m_outputFolderMenu->add(menuEntry(
      kCommandOtherFolder, inFileMenu ? kOtherFolderInFileMenuTextId : kOtherFolderTextId, texts));
  // Checks the radio entry of the stored setting. A custom setting without a custom path, and any
  // unknown value, fall through to the default, and the setting itself is rewritten: e.g. a stored
  // 0 with an empty path becomes 11, Same folder.
  switch (m_outputFolderSetting) {
    case kOutputSubFolder: m_outputFolderMenu->checkRadioById(kCommandOutputSubFolder); break;
    case kOutputDesktop: m_outputFolderMenu->checkRadioById(kCommandOutputDesktop); break;
    case kOutputCustom:
      if (m_customOutputPath->getLength() != 0) {
        m_outputFolderMenu->checkRadioById(kCommandOutputCustom);
        break;
      }
      [[fallthrough]];
    default:
      m_outputFolderSetting = kOutputSameFolder;
      m_outputFolderMenu->checkRadioById(kCommandOutputSameFolder);
      break;
  }
  // Only a separate output-folder menu is hung under File; otherwise its entries are already in
  // it.
  if (!inFileMenu) {
    m_fileMenu->addSubMenu(m_outputFolderMenu);
  }
}

// Builds the menu bar: File (only when the converter has output-folder options), View, Language
// and About, in that order. It reads the localizer, the settings and the application window
// description set by bind; any of them may be null, and then the defaults below apply.
void Dialog::buildMenus() {
  lang::Localizer* texts = m_localizer;
  if (hasOutputFolderOptions()) {
    buildFileMenu();
  }
  // Language entries take command ids from kCommandFirstLanguage upward, one per pack.
  // onMenuCommand turns a command back into a pack index by subtracting kCommandFirstLanguage.
  m_languageMenu = makeMenu(kLanguageMenuTextId, texts);
  m_languageMenu->add(menuEntry(kCommandTranslate, kTranslateTextId, texts));
  m_languageMenu->add(separatorEntry());
  if (texts != nullptr) {
    // The loop stops below kCommandKeepOnTop so that language ids never reach the View commands;
    // with ids from 2 up to 99, at most 98 packs get an entry.
    for (int32_t i = 0; i < texts->getPackCount() && kCommandFirstLanguage + i < kCommandKeepOnTop;
         ++i) {
      menuitem::MenuItem* item = menuEntry(kCommandFirstLanguage + i, -1, texts);
      lang::LangPack* pack = texts->getPack(i);
      // A pack that is missing still gets its entry, with empty text, so entry positions keep
      // matching pack indices.
      item->text->assign(pack != nullptr ? pack->getTrueName()->getCStr() : u"");
      m_languageMenu->add(item);
    }
    m_languageMenu->checkRadioById(kCommandFirstLanguage + texts->getCurrentIndex());
  }
  // Without a settings store the option is on, the same default true that getBool is given.
  m_rightClickTransform = m_settings == nullptr ||
                          m_settings->getBool(settingsKey(u"View"), u"RightClickTransform", true);
  m_viewMenu = makeMenu(kViewMenuTextId, texts);
  menuitem::MenuItem* item = menuEntry(kCommandKeepOnTop, kKeepOnTopMenuTextId, texts);
  // The View check marks mirror the application window description's flags, and are off when there
  // is no description.
  item->checked = m_appWindow != nullptr && m_appWindow->isKeepOnTop();
  m_viewMenu->add(item);
  if (hasRightClickTransform()) {
    item = menuEntry(kCommandRightClickTransform, kRightClickTransformTextId, texts);
    item->checked = m_rightClickTransform;
    m_viewMenu->add(item);
  }
  item = menuEntry(kCommandEasyDrag, kEasyDragTextId, texts);
  item->checked = m_appWindow != nullptr && m_appWindow->isEasyDrag();
  m_viewMenu->add(item);
  item = menuEntry(kCommandCloseOnMClick, kCloseOnMiddleClickTextId, texts);
  item->checked = m_appWindow != nullptr && m_appWindow->isCloseOnMClick();
  m_viewMenu->add(item);
  // The confirmation option is read only for converters that ask; elsewhere m_askConfirmation
  // keeps its false default.
  if (hasAskConfirmation()) {
    m_askConfirmation = m_settings == nullptr ||
                        m_settings->getBool(settingsKey(u"View"), u"AskConfirmation", true);
    m_viewMenu->add(separatorEntry());
    item = menuEntry(kCommandAskConfirmation, kAskConfirmationTextId, texts);
    item->checked = m_askConfirmation;
    m_viewMenu->add(item);
  }
  // The bar spans the whole width and may shrink; its spacing and padding are in pixels at display
  // scale 1.
  m_menuBar = gui::win::MenuEx::take();
  m_menuBar->setWidthPercent(100);
  m_menuBar->setEntrySpacing(kMenuEntrySpacing, kMenuEntryPadding);
  m_menuBar->setShrinkable(true);
  if (m_fileMenu != nullptr) {
    m_menuBar->addMenu(m_fileMenu);
  }
  m_menuBar->addMenu(m_viewMenu);
  m_menuBar->addMenu(m_languageMenu);
  gui::win::PopupMenu* about = makeMenu(kAboutMenuTextId, texts);
  about->add(menuEntry(kCommandAbout, kVersionInformationTextId, texts));
  about->add(separatorEntry());
  about->add(menuEntry(kCommandProductPage, kProductPageTextId, texts));
  about->add(menuEntry(kCommandFeedback, kFeedbackTextId, texts));
  about->add(separatorEntry());
  about->add(menuEntry(kCommandMoreSoftware, kMoreSoftwareTextId, texts));
  m_menuBar->addMenu(about);
}

// Position of the first output-folder entry: 2 when the entries follow Browse and its separator in
// the File menu, 0 in a sub-menu of their own.
int32_t Dialog::firstOutputEntryPosition() { return putsOutputFolderInFileMenu() ? 2 : 0; }

const WCHAR* Dialog::getCustomOutputPath() { return m_customOutputPath->getCStr(); }

// Rebuilds the custom entry's text in the shared work buffer: in the File-menu form "Output to: "
// first, then the custom path in quotes, as appendShownPath shows it. m_outputFolderMenu must
// exist and hold the kCommandOutputCustom entry.
void Dialog::makeCustomEntryText() {
  m_workText->clear();
  if (putsOutputFolderInFileMenu() && m_localizer != nullptr) {
    m_workText->append(m_localizer->getText(kCustomFolderInFileMenuTextId));
  }
  m_workText->append(u"\"");
  s::file::win::appendShownPath(m_workText, m_customOutputPath->getCStr());
  m_workText->append(u"\"");
  m_outputFolderMenu->setText(kCommandOutputCustom, m_workText->getCStr());
}

// Opens the localized text for textId with the shell; the ids passed here name web pages. Nothing
// happens without a localizer.
void Dialog::openLanguageText(int32_t textId) {
  if (m_localizer != nullptr) {
    system::win::shellOpen(m_localizer->getText(textId));
  }
}

// Reads the folder stored under key in the File section, with the desktop's path as default.
// Without a settings store, the desktop alone is returned.
const WCHAR* Dialog::browseFolder(const WCHAR* key) {
  const WCHAR* desktop = file::win::getDesktopPathCached()->getCStr();
  if (m_settings == nullptr) {
    return desktop;
  }
  return m_settings->getString(settingsKey(u"File"), key, desktop, nullptr, false);
}

// Lets the user choose files, remembers the folder of the first one for the next browse, and hands
// the choice on as a drop. onFilesDropped is called even when the dialog is cancelled, then with
// an empty list.
void Dialog::browseAndProcess() {
  auto* opener = gui::dialogs::win::FileOpener::take();
  opener->setOpenMode(true, true);
  opener->setInitialFolder(browseFolder(u"LastBrowsedFileLoadDirPath"));
  if (m_localizer != nullptr) {
    opener->addFilter(m_localizer->getText(kBrowseFilterTextId),
                      m_localizer->getText(kBrowsePatternTextId));
  } else {
    opener->addFilter(u"*.*", u"*.*");
  }
  str::strarray::StrArray* chosen = str::strarray::StrArray::take();
  // The chosen paths are copied into chosen, which outlives the opener released below.
  if (opener->run(m_window)) {
    str::strarray::StrArray* paths = opener->getPaths();
    for (uint32_t i = 0; i < paths->getCount(); ++i) {
      chosen->addText(paths->get(i)->getCStr());
    }
    if (chosen->getCount() != 0) {
      PathWin* first = PathWin::take()->setPathText(chosen->get(0)->getCStr());
      PathWin* folder = first->newParent();
      // The folder is stored only when it exists and is a directory; a first path without a parent
      // stores nothing.
      if (folder != nullptr && folder->exists() && folder->isDirectory() && m_settings != nullptr) {
        m_settings->setString(settingsKey(u"File"), u"LastBrowsedFileLoadDirPath",
                              folder->getFullPath());
      }
      if (folder != nullptr) {
        folder->release();
      }
      first->release();
    }
  }
  opener->release();
  onFilesDropped(chosen);
  chosen->release();
}

// Maps a menu command to its output-folder setting, checks the matching entry and stores the
// setting. Any other command, and the custom command while no custom path is known, gives
// kOutputSameFolder. For example, kCommandOutputDesktop (323) gives setting 13.
void Dialog::chooseOutputFolder(int32_t command) {
  int32_t setting = kOutputSameFolder;
  if (command == kCommandOutputSubFolder) {
    setting = kOutputSubFolder;
  } else if (command == kCommandOutputDesktop) {
    setting = kOutputDesktop;
  } else if (command == kCommandOutputCustom && m_customOutputPath->getLength() != 0) {
    setting = kOutputCustom;
  }
  m_outputFolderSetting = setting;
  if (m_outputFolderMenu != nullptr) {
    m_outputFolderMenu->checkRadioById(setting == kOutputSubFolder ? kCommandOutputSubFolder
                                       : setting == kOutputDesktop ? kCommandOutputDesktop
                                       : setting == kOutputCustom  ? kCommandOutputCustom
                                                                   : kCommandOutputSameFolder);
  }
  if (m_settings != nullptr) {
    m_settings->setInt32(settingsKey(u"File"), u"OutputFolderSetting", setting);
  }
}

// Asks for another output folder, starting in the last one browsed. On OK the folder becomes the
// custom path and the setting, both are stored, and the custom entry is added when missing,
// relabelled and checked. A cancel changes nothing.
void Dialog::chooseOtherFolder() {
  auto* selector = gui::dialogs::win::FolderSelector::take();
  const WCHAR* prompt =
      m_localizer != nullptr ? m_localizer->getText(kChooseFolderPromptTextId) : u"";
  if (selector->run(m_window, browseFolder(u"LastBrowsedOutputDirPath"), prompt)) {
    setCustomOutputPath(selector->getFolder());
    m_outputFolderSetting = kOutputCustom;
    if (m_settings != nullptr) {
      const WCHAR* file = settingsKey(u"File");
      m_settings->setString(file, u"LastBrowsedOutputDirPath", m_customOutputPath->getCStr());
      m_settings->setInt32(settingsKey(u"File"), u"OutputFolderSetting", kOutputCustom);
      m_settings->setString(settingsKey(u"File"), u"OutputDirCustomPath0",
                            m_customOutputPath->getCStr());
    }
    if (m_outputFolderMenu != nullptr) {
      // The custom entry goes right after Desktop, where buildFileMenu also puts it. If Desktop
      // isn't found, its position is taken as firstOutputEntryPosition plus 2, the third entry
      // after Same folder and Sub-folder.
      if (!m_outputFolderMenu->contains(kCommandOutputCustom)) {
        int32_t desktop = 0;
        if (!m_outputFolderMenu->indexOf(kCommandOutputDesktop, &desktop)) {
          desktop = firstOutputEntryPosition() + 2;
        }
        m_outputFolderMenu->insert(desktop + 1, menuEntry(kCommandOutputCustom, -1, m_localizer));
      }
      makeCustomEntryText();
      m_outputFolderMenu->checkRadioById(kCommandOutputCustom);
    }
  }
  selector->release();
}

// The About window and its description are made on first use and kept in m_about and
// m_aboutDescription. Later calls only open the same window again over this one.
void Dialog::showAboutWindow() {
  if (m_about == nullptr) {
    auto* skinner = gui::drawer::Skinner::take();
    skinner->setTypeName(u"ThinWindow");
    skinner->registerSkins();
    m_aboutDescription = app::win::AppWindow::take();
    m_aboutDescription->initialize(m_appWindow != nullptr ? m_appWindow->getAppBase() : nullptr,
                                   u"AboutWindow", nullptr, 340, 285, u"Close", skinner,
                                   u"Classic LG");
    m_about = gui::dialogs::About3::take();
    m_about->setWindowDescription(m_aboutDescription);
    m_about->setLocalizer(m_localizer);
    m_about->setSettings(m_settings);
    m_about->setSkinner(skinner);
  }
  m_about->open(m_window);
}

// Carries out a menu command. on is the opposite of the entry's current check mark, so checkable
// entries toggle; other commands ignore it. Commands 2 to 99 select languages, and 310 to 329
// select output folders.
void Dialog::onMenuCommand(int32_t command) {
  const bool on = m_menuBar != nullptr && !m_menuBar->isChecked(command);
  if (command == kCommandTranslate) {
    openLanguageText(kTranslatePageTextId);
  } else if (command >= kCommandFirstLanguage && command < kCommandKeepOnTop) {
    // A language command past the last pack is ignored.
    if (m_localizer != nullptr && command - kCommandFirstLanguage < m_localizer->getPackCount()) {
      m_localizer->selectLanguageAt(command - kCommandFirstLanguage);
      m_languageMenu->checkRadioById(command);
      lang::LangPack* pack = m_localizer->getCurrentPack();
      if (pack != nullptr && m_appWindow != nullptr && m_appWindow->getAppBase() != nullptr) {
        // The application records the chosen language by the pack's English name.
        m_appWindow->getAppBase()->setLanguage(pack->getEngName()->getCStr());
      }
      // The window takes the size a start in the new language gives: the view's own size,
      // grown to what the new texts need (narrower again after a language of longer texts).
      if (m_window != nullptr) {
        takeUserSize();
        sizeView(true);
      }
    }
  } else if (command == kCommandKeepOnTop) {
    // The check mark, the window's check box, the window and its description are kept in step.
    m_menuBar->setChecked(command, on);
    if (m_keepOnTop != nullptr) {
      m_keepOnTop->setChecked(on);
    }
    m_window->setKeepOnTop(on);
    if (m_appWindow != nullptr) {
      m_appWindow->setKeepOnTop(on);
    }
  } else if (command == kCommandRightClickTransform) {
    m_rightClickTransform = on;
    m_menuBar->setChecked(command, on);
    if (m_settings != nullptr) {
      m_settings->setBool(settingsKey(u"View"), u"RightClickTransform", on);
    }
  } else if (command == kCommandEasyDrag) {
    m_menuBar->setChecked(command, on);
    m_window->setEasyDrag(on);
    if (m_appWindow != nullptr) {
      m_appWindow->setEasyDrag(on);
    }
  } else if (command == kCommandCloseOnMClick) {
    m_menuBar->setChecked(command, on);
    // When on, a middle click closes the window; otherwise it does nothing.
    m_window->setMiddleClickAction(on ? u"Close" : u"DoNothing");
    if (m_appWindow != nullptr) {
      m_appWindow->setOnMClick(on ? u"Close" : u"DoNothing");
    }
  } else if (command == kCommandAskConfirmation) {
    m_askConfirmation = on;
    m_menuBar->setChecked(command, on);
    if (m_settings != nullptr) {
      m_settings->setBool(settingsKey(u"View"), u"AskConfirmation", on);
    }
  } else if (command == kCommandBrowse) {
    browseAndProcess();
  } else if (command >= kCommandOutputCustom && command < kCommandOtherFolder) {
    chooseOutputFolder(command);
  } else if (command == kCommandOtherFolder) {
    chooseOtherFolder();
  } else if (command == kCommandAbout) {
    showAboutWindow();
  } else if (command == kCommandProductPage) {
    if (m_appWindow != nullptr && m_appWindow->getAppBase() != nullptr) {
      system::win::shellOpen(m_appWindow->getAppBase()->getProductPageUrl());
    }
  } else if (command == kCommandFeedback) {
    if (m_appWindow != nullptr) {
      // The feedback page's text id is the one four past the application's title text id.
      openLanguageText(m_appWindow->getTitleTextId() + 4);
    }
  } else if (command == kCommandMoreSoftware) {
    openLanguageText(kMoreSoftwarePageTextId);
  }
}
}  // namespace s::gui::dialogs::dragndrop
