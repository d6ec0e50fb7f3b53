// Window descriptions: their settings sections by display scale, defaults and validity, the
// middle-click action, the skin name of a description with its own skinner, and the update
// check's decisions against a version page the test serves; the skin the about window wears, and
// its height, which is what it holds at every display scale.
#include "app/tests/AboutWindow.h"
#include "app/tests/AppFixture.h"
#include "app/tests/ShownPicture.h"
#include "app/tests/UserInput.h"

#include "app/win/AppWindow.h"
#include "app/win/StartUpHooks.h"
#include "gui/app/AppHooks.h"
#include "gui/dialogs/About3.h"
#include "gui/drawer/ISkin.h"
#include "gui/win/Button.h"
#include "gui/win/Window.h"
#include "imaging/win/BufferedImage.h"
#include "skin/DefaultDrawers.h"
#include "skin/drawer/Skinner.h"
#include "testlib/HttpServer.h"
#include "winapi/testsupport/AtScale.h"
#include "winapi/testsupport/PaintCheck.h"

#include <windows.h>

#include <shlobj.h>
#include <winseam.h>

#include "winapi/drivers/headless/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using lumetra::apptest::AppTest;
using s::app::win::AppBase;
using s::app::win::AppWindow;

// Hooks that report one fixed display scale. Once installed with setAppHooks, the descriptions
// made afterwards read and write the view section of that scale.
class ScaleHooks final : public s::app::IAppHooks {
 public:
  explicit ScaleHooks(uint32_t scale) : m_scale(scale) {}
  // Returns the scale it was built with. For example, ScaleHooks(2) puts later descriptions of
  // "MainWindow" under "MainWindow\View4K".
  uint32_t getDisplayScale() override { return m_scale; }

 private:
  uint32_t m_scale;
};

// Fixture that describes windows on the test's app. Every description it makes is kept, so the
// tear-down gives all of them back.
class WindowDescription : public AppTest {
 protected:
  // The descriptions are released first, while the hooks they were made with are still installed.
  // Only then are the hooks reset to null and the base tear-down run. The tests' static hooks rely
  // on this order.
  void TearDown() override {
    for (AppWindow* window : m_windows) {
      window->release();
    }
    m_windows.clear();
    s::app::setAppHooks(nullptr);
    AppTest::TearDown();
  }

  /// The About window of `app`, made through the program's hooks and opened; null when it is not.
  /// `description` gets its description, which is released after it.
  static s::gui::dialogs::About3* openAbout(AppBase* app, s::app::IAppWindow** description) {
    // Installs the start-up hooks first, so that appHooks() hands aboutThroughHooks the program's
    // own hooks rather than a test's.
    s::app::win::installStartUpHooks();
    s::gui::dialogs::About3* about = lumetra::apptest::aboutThroughHooks(app, description);
    // A window that fails to open is released here, but `description` stays set. The caller still
    // owns it and releases it.
    if (about != nullptr && !about->open(nullptr)) {
      about->release();
      return nullptr;
    }
    return about;
  }

  // Starts the app on first use, so a test may describe windows without calling startApp. Each
  // description is 250 x 250 by default and carries the edition name, the given middle-click
  // default, and an optional skinner and default skin.
  AppWindow* describe(const char16_t* name, const char16_t* middleClick = u"Close",
                      s::gui::drawer::ISkinner* skinner = nullptr,
                      const char16_t* defaultSkin = nullptr) {
    if (m_app == nullptr) {
      startApp();
    }
    AppWindow* window = AppWindow::take();
    // These 250 x 250 defaults are the width and height that DefaultsAndSizeValidity and
    // deleteBounds read back.
    window->initialize(m_app, name, m_app->getEditionName(), 250, 250, middleClick, skinner,
                       defaultSkin);
    m_windows.push_back(window);
    return window;
  }

  // Every description made by describe, released once each in TearDown.
  std::vector<AppWindow*> m_windows;
};

}  // namespace

// viewSectionFor maps a scale to a section name. Scales 1 and 3 give "View", 2 gives "View4K", and
// 4 and 8 give "View8K".
TEST_F(WindowDescription, SectionsFollowTheNameAndTheDisplayScale) {
  EXPECT_EQ(std::u16string(AppWindow::viewSectionFor(1)), u"View");
  EXPECT_EQ(std::u16string(AppWindow::viewSectionFor(2)), u"View4K");
  EXPECT_EQ(std::u16string(AppWindow::viewSectionFor(3)), u"View");
  EXPECT_EQ(std::u16string(AppWindow::viewSectionFor(4)), u"View8K");
  EXPECT_EQ(std::u16string(AppWindow::viewSectionFor(8)), u"View8K");

  AppWindow* main = describe(u"MainWindow");
  // A settings key is the window name, a backslash, then the key.
  EXPECT_EQ(std::u16string(main->makeSettingsKey(u"File")), u"MainWindow\\File");
  // Describing the window alone writes the software type, ID and version into its section. Nothing
  // else in the test stores them.
  EXPECT_EQ(readText(AppTest::section(u"MainWindow\\SoftwareType").c_str(), u""), u"Freeware");
  EXPECT_EQ(readText(AppTest::section(u"MainWindow\\SoftwareID").c_str(), u""), u"Tovi Lumetra");
  EXPECT_EQ(readText(AppTest::section(u"MainWindow\\Version").c_str(), u""), u"1.00");
  // At scale 1 the bounds go to the plain "View" section.
  main->setBounds(10, 20, 300, 400);
  EXPECT_EQ(readDword(AppTest::section(u"MainWindow\\View").c_str(), u"Height", 0), 400u);

  // Kept past the test: the descriptions are given back in the tear-down, which resets the hooks.
  static ScaleHooks large(2);
  // From here on, describe uses scale 2 and so the "View4K" section.
  s::app::setAppHooks(&large);
  AppWindow* scaled = describe(u"MainWindow");
  EXPECT_EQ(std::u16string(scaled->getViewSection()), u"View4K");
  // "View4K" is still empty, so the scaled description has no position even though "View" already
  // holds bounds.
  EXPECT_FALSE(scaled->hasPosition()) << "each scale keeps its own bounds";
  scaled->setBounds(-5, 7, 600, 500);
  scaled->setEasyDrag(false);
  // X is stored as a DWORD. Casting it back to int32_t recovers the negative -5.
  EXPECT_EQ(
      static_cast<int32_t>(readDword(AppTest::section(u"MainWindow\\View4K").c_str(), u"X", 0)),
      -5);
  EXPECT_EQ(readDword(AppTest::section(u"MainWindow\\View4K").c_str(), u"Width", 0), 600u);
  // The default of 9 makes a missing value fail. Only a stored 0 passes, and it sits in "View",
  // not "View4K".
  EXPECT_EQ(readDword(AppTest::section(u"MainWindow\\View").c_str(), u"EasyDrag", 9), 0u)
      << "the view flags are shared by every scale";
  EXPECT_FALSE(main->isEasyDrag());
  EXPECT_EQ(main->getWidth(), 300) << "the scale-1 bounds are untouched";
  EXPECT_TRUE(scaled->hasPosition());
  // deleteBounds clears only the scaled section. Its width falls back to the default, and the
  // scale-1 bounds stay.
  scaled->deleteBounds();
  EXPECT_FALSE(scaled->hasX());
  EXPECT_FALSE(scaled->hasWidth());
  EXPECT_EQ(scaled->getWidth(), 250) << "the default again";
  EXPECT_TRUE(main->hasPosition());
}

// The defaults come from describe, and the valid size range is bounded by the virtual screen.
TEST_F(WindowDescription, DefaultsAndSizeValidity) {
  AppWindow* window = describe(u"MainWindow");
  EXPECT_EQ(window->getWidth(), 250);
  EXPECT_EQ(window->getHeight(), 250);
  EXPECT_EQ(window->getX(), 0);
  EXPECT_FALSE(window->hasPosition());
  EXPECT_TRUE(window->isEasyDrag());
  EXPECT_TRUE(window->isKeepOnTop());
  EXPECT_FALSE(window->isMaximized());
  EXPECT_EQ(window->getLocalizer(), m_app->getLocalizer());
  EXPECT_EQ(window->getAppBase(), m_app);
  EXPECT_FALSE(window->hasSkinner());

  // The headless virtual screen is 1920 x 1080.
  const int32_t screenWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int32_t screenHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  struct Case {
    int32_t size;
    bool valid;
  };
  // These cases show that a width is valid from 10 up to the screen width inclusive. Below 10,
  // above the screen and negative sizes are all invalid.
  for (const Case& c : {Case{9, false}, Case{10, true}, Case{screenWidth, true},
                        Case{screenWidth + 1, false}, Case{-20, false}}) {
    window->setWidth(c.size);
    EXPECT_EQ(window->isWidthValid(), c.valid) << c.size;
  }
  // Height follows the same rule against the screen height.
  for (const Case& c :
       {Case{9, false}, Case{10, true}, Case{screenHeight, true}, Case{screenHeight + 1, false}}) {
    window->setHeight(c.size);
    EXPECT_EQ(window->isHeightValid(), c.valid) << c.size;
  }
}

// A stored action beats the default passed to describe. The stored "close" is read back as
// "Close".
TEST_F(WindowDescription, MiddleClickActionIsNormalised) {
  startApp();
  // Written before describe, so initialize finds it.
  writeText(AppTest::section(u"MainWindow\\View").c_str(), u"OnMClick", u"close");
  AppWindow* window = describe(u"MainWindow", u"Iconize");
  EXPECT_EQ(std::u16string(window->getOnMClick()), u"Close");
  EXPECT_TRUE(window->isCloseOnMClick());
  EXPECT_FALSE(window->isIconizeOnMClick());

  // setOnMClick stores its value in the scale-1 "View" section.
  window->setOnMClick(u"Iconize");
  EXPECT_EQ(readText(AppTest::section(u"MainWindow\\View").c_str(), u"OnMClick"), u"Iconize");
  EXPECT_TRUE(window->isIconizeOnMClick());

  // An unknown stored value reads back as "DoNothing". A second description built over it neither
  // closes nor iconizes.
  writeText(AppTest::section(u"MainWindow\\View").c_str(), u"OnMClick", u"Explode");
  EXPECT_EQ(std::u16string(window->getOnMClick()), u"DoNothing");
  AppWindow* again = describe(u"MainWindow");
  EXPECT_FALSE(again->isCloseOnMClick()) << "an unknown action does nothing";
  EXPECT_FALSE(again->isIconizeOnMClick());

  // A name with nothing stored keeps the default it was given.
  AppWindow* fresh = describe(u"OtherWindow", u"Close");
  EXPECT_EQ(std::u16string(fresh->getOnMClick()), u"Close") << "nothing stored: the default";
}

// The skinner is set up with the type name "ThinWindow" and its skins registered. The stored name
// matches none of them, so the description falls back to "Classic LG" and sets the skinner's
// current skin to it.
TEST_F(WindowDescription, OwnSkinnerFallsBackToItsDefaultSkin) {
  startApp();
  auto* skinner = s::gui::drawer::Skinner::take();
  skinner->setTypeName(u"ThinWindow");
  skinner->registerSkins();
  writeText(AppTest::section(u"AboutWindow\\Skin").c_str(), u"", u"No Such Skin");
  AppWindow* about = describe(u"AboutWindow", u"Close", skinner, u"Classic LG");
  EXPECT_TRUE(about->ownsSkinner());
  EXPECT_EQ(std::u16string(about->getSkinName()), u"Classic LG");
  ASSERT_NE(skinner->getCurrentSkin(), nullptr);
  EXPECT_EQ(std::u16string(skinner->getCurrentSkin()->getName()), u"Classic LG");

  // The skinner's owner stores its skin as the default value, empty key, of its own "Skin"
  // section.
  about->setSkinName(u"Beige");
  EXPECT_EQ(readText(AppTest::section(u"AboutWindow\\Skin").c_str(), u""), u"Beige");
  EXPECT_EQ(std::u16string(about->getSkinName()), u"Beige");

  // Without a skinner the skin name goes to the application-wide "Skin" section.
  AppWindow* main = describe(u"MainWindow");
  EXPECT_FALSE(main->ownsSkinner()) << "no skinner given: the application's (none)";
  main->setSkinName(u"Ivory");
  EXPECT_EQ(readText(AppTest::section(u"Skin").c_str(), u""), u"Ivory")
      << "the application's own value";
}

/// The about window's pictures, made by the test: a plain icon and a plain skin picture.
class AboutPictures final : public s::app::IAppHooks {
 public:
  // Scale 1, so the window opens at its base size.
  uint32_t getDisplayScale() override { return 1; }
  // A square of the requested size filled with one colour.
  s::image::win::BufferedImage* getIconImage(AppBase*, int32_t size) override {
    auto* icon = s::image::win::BufferedImage::takeSized(size, size);
    icon->fill(255, 200, 0, 0);
    return icon;
  }
  // A 336 x 80 picture filled with one colour. The About window's hooks return it as the first
  // skin picture.
  s::image::win::BufferedImage* decodeSkinImage1(AppBase*) override {
    auto* picture = s::image::win::BufferedImage::takeSized(336, 80);
    picture->fill(255, 0, 90, 200);
    return picture;
  }
};

TEST_F(WindowDescription, TheAboutWindowWearsTheStoredSkinOrClassicLG) {
  startApp();
  // Kept past the test: the descriptions are given back in the tear-down, which resets the hooks.
  static AboutPictures pictures;
  s::app::setAppHooks(&pictures);
  s::skin::installDefaultDrawers();  // the picture's painter, as at the program's start
  // Pairs of the stored skin name and the skin expected on the window. An unknown name is worn as
  // "Classic LG".
  const std::pair<const char16_t*, const char16_t*> cases[] = {{u"Beige", u"Beige"},
                                                               {u"No Such Skin", u"Classic LG"}};
  // Each case builds its own skinner and description. The stored name is written before describe
  // so the description reads it. The description itself is released in the tear-down.
  for (const auto& [stored, worn] : cases) {
    auto* skinner = s::gui::drawer::Skinner::take();
    skinner->setTypeName(u"ThinWindow");
    skinner->registerSkins();
    writeText(AppTest::section(u"AboutWindow\\Skin").c_str(), u"", stored);
    AppWindow* description = describe(u"AboutWindow", u"Close", skinner, u"Classic LG");
    s::gui::dialogs::About3* about = s::gui::dialogs::About3::take();
    about->setWindowDescription(description);
    about->setSkinner(skinner);
    // Opened with a null owner.
    ASSERT_TRUE(about->open(nullptr));
    ASSERT_NE(about->getWindow(), nullptr);
    // The skin is checked on the opened window's skinner, not on the description.
    s::gui::drawer::ISkinner* wearer = about->getWindow()->getSkinner();
    ASSERT_NE(wearer, nullptr);
    ASSERT_NE(wearer->getCurrentSkin(), nullptr);
    EXPECT_EQ(std::u16string(wearer->getCurrentSkin()->getName()), worn);
    // Only the fallback case is pinned by its pixels.
    if (std::u16string(stored) != u"Beige") {
      // The fallback skin's window, pinned by its pixels once its picture shows (the picture
      // paints on the window's own thread).
      HWND frame = about->getWindow()->getHandle();
      winapi::PixelBuffer picture;
      // Waits until a capture succeeds and the pixel at row 40, middle column, is no longer white
      // in its low 24 bits. That shows the picture has painted.
      lumetra::apptest::waitFor([&] {
        return winapi::HeadlessDriver::current()->capture(frame, &picture) &&
               (picture.row(40)[picture.width / 2] & 0xFFFFFF) != 0xFFFFFF;
      });
      // The capture's hash is checked against the recorded value under the given name. The lambda
      // writes the capture as a PNG to the file it is handed.
      EXPECT_TRUE(matchesGolden(
          pixelHash(picture.row0, picture.stride, picture.width, picture.height),
          0xcd1cf281092dcac2ull, "about_window_classic_lg", [&](const std::string& file) {
            return winapi::HeadlessDriver::savePng(picture.row0, picture.width, picture.height,
                                                   false, file.c_str());
          }));
    }
    // Each About window is released before the next case opens another.
    about->release();
  }
}

/// The largest mean channel difference of a picture that shows: scaling blurs it by a few units.
constexpr double kShownPictureMismatch = 12.0;

// No test hooks are installed here, so both the window and the picture it is compared with come
// from the program itself.
TEST_F(WindowDescription, TheAboutWindowMadeThroughTheProgramsHooksShowsTheSkinPicture) {
  AppBase* app = startApp();
  s::app::IAppWindow* description = nullptr;
  s::gui::dialogs::About3* about = openAbout(app, &description);
  ASSERT_NE(about, nullptr);
  ASSERT_NE(about->getWindow(), nullptr);
  s::image::win::BufferedImage* picture = app->decodeSkinImage1(nullptr);
  ASSERT_NE(picture, nullptr);
  // The picture paints on the window's own thread, at the full width of the packed window less
  // its insets of 2.
  HWND frame = about->getWindow()->getHandle();
  winapi::PixelBuffer shot;
  // Starts at the largest channel difference. If no capture ever succeeds, the expectation below
  // fails.
  double mismatch = 255.0;
  lumetra::apptest::waitFor([&] {
    if (!winapi::HeadlessDriver::current()->capture(frame, &shot)) {
      return false;
    }
    // The mask drops the top byte, so only the colour channels are compared with the decoded
    // picture.
    mismatch = lumetra::apptest::pictureMismatch(
        shot.width, shot.height, [&](int x, int y) { return shot.row(y)[x] & 0xFFFFFF; }, picture,
        shot.width - 8, shot.width);
    return mismatch <= kShownPictureMismatch;
  });
  EXPECT_LE(mismatch, kShownPictureMismatch) << "the first skin picture is not in the About window";
  const bool shown = mismatch <= kShownPictureMismatch;
  // A failing shot is saved as a PNG for inspection.
  if (!shown) {
    winapi::HeadlessDriver::savePng(shot.row0, shot.width, shot.height, false,
                                    "about_without_picture.png");
  }
  // The picture and the About window are released before the description they were made from.
  picture->release();
  about->release();
  description->release();
}

// Helper of the next test, run in a process of its own on the screen it is given: the About
// window as the program opens it, through its hooks, at that screen's display scale.
class AboutWindowHelper : public WindowDescription {};

// Named DISABLED_ so that it runs only when measuredOn starts it in a child process on the screen
// it chooses. It prints the scale, the window's height, and the height its content needs.
TEST_F(AboutWindowHelper, DISABLED_Measures) {
  ASSERT_TRUE(winapi::testsupport::useParentsScreen());
  AppBase* app = startApp();
  s::app::IAppWindow* description = nullptr;
  s::gui::dialogs::About3* about = openAbout(app, &description);
  ASSERT_NE(about, nullptr);
  HWND frame = about->getWindow()->getHandle();
  // The client rectangle is mapped to screen coordinates through both of its corner points, so its
  // bottom compares with the window rectangle.
  RECT window{}, client{}, close{};
  ::GetWindowRect(frame, &window);
  ::GetClientRect(frame, &client);
  ::MapWindowPoints(frame, nullptr, reinterpret_cast<POINT*>(&client), 2);
  ::GetWindowRect(about->getCloseButton()->GetSafeHwnd(), &close);
  // The scale is read from the hooks that openAbout installed, as they report it on this screen.
  winapi::testsupport::printMeasure("scale",
                                    static_cast<int>(s::app::appHooks().getDisplayScale()));
  winapi::testsupport::printMeasure("height", window.bottom - window.top);
  // What the window holds ends with the Close button and the column's inset of 2 below it; the
  // frame's bottom edge follows.
  winapi::testsupport::printMeasure(
      "content", close.bottom + 2 + (window.bottom - client.bottom) - window.top);
  // Released before its description, as aboutThroughHooks requires.
  about->release();
  description->release();
}

// Runs the helper on screens of 1920 x 1080, 3840 x 2160 and 7680 x 4320. It expects scales 1, 2
// and 4, and a window exactly as tall as its content at each.
TEST(AboutWindowAtScale, IsAsTallAsWhatItHolds) {
  // The picture spans the window's width and keeps its ratio, so its height follows the width
  // the window is packed to, whatever width the window had before.
  const struct {
    int width, height, scale;
  } screens[] = {{1920, 1080, 1}, {3840, 2160, 2}, {7680, 4320, 4}};
  for (const auto& screen : screens) {
    // measuredOn runs the named helper on a screen of the given size and returns the values it
    // printed, keyed by name.
    winapi::testsupport::Measures measures = winapi::testsupport::measuredOn(
        "AboutWindowHelper.DISABLED_Measures", screen.width, screen.height);
    EXPECT_EQ(measures["scale"], screen.scale);
    // A positive content keeps two zero measures from passing the equality below.
    EXPECT_GT(measures["content"], 0) << "scale " << screen.scale;
    EXPECT_EQ(measures["height"], measures["content"]) << "scale " << screen.scale;
  }
}

namespace {

// The fake clock's time, in whole hours since 1970.
int64_t g_hours = 0;

// Converts g_hours to a FILETIME, which counts 100 ns ticks since 1601. An hour is 3600 × 10^7
// ticks, and 116444736000000000 ticks separate 1601 from 1970. For example, 500000 hours gives
// 134444736000000000 ticks.
void WINAPI fakeClock(LPFILETIME time) {
  int64_t ticks = g_hours * 3600 * 10000000LL + 116444736000000000LL;
  // The 64-bit count is split into its low and high 32 bits.
  time->dwLowDateTime = static_cast<DWORD>(ticks);
  time->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

// Widens each byte into one char16_t, which is right only for ASCII text.
std::u16string utf16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Fixture that runs the update check against a fake clock, a recorded shell open and the test's
// HTTP server.
class UpdateCheck : public WindowDescription {
 protected:
  void SetUp() override {
    WindowDescription::SetUp();
    // The check runs only while this variable is "online"; OncePerThirtyDays sets it to "offline".
    setenv("LUMETRA_NETWORK", "online", 1);
    // The clock and shell-open replacements are kept, so TearDown can put the previous functions
    // back.
    m_clock = winapi::seam::replaceGetSystemTimeAsFileTime(&fakeClock);
    m_shell = winapi::seam::replaceShellExecuteExW(&lumetra::apptest::recordShellOpen);
    lumetra::apptest::openedTargets().clear();
    // Every test starts at hour 500000.
    g_hours = 500000;
    m_requests = 0;
  }
  // The seams and the headless answers are restored before the base tear-down releases the
  // descriptions.
  void TearDown() override {
    winapi::seam::replaceGetSystemTimeAsFileTime(m_clock);
    winapi::seam::replaceShellExecuteExW(m_shell);
    winapi::HeadlessDriver::current()->clearAnswers();
    WindowDescription::TearDown();
  }

  /// The main window's description over a pack of version `version` whose version page is the
  /// test's server (none with `withAddress` false).
  AppWindow* describeWith(const std::string& version, bool withAddress = true) {
    // The pack gives the name, the product page, the version page address, the running version,
    // and the question texts. A Yes opens the product page.
    startApp();
    // An empty address turns the check off entirely, as EmptyAddressDoesNothingAtAll shows.
    std::u16string address = withAddress ? utf16(m_server.url("/software/Korvane/version/")) : u"";
    loadPack(m_app,
             u"<entry id=\"300000\"><eng>Tovi Lumetra</eng></entry>"
             u"<entry id=\"500003\"><eng>http://product.invalid/</eng></entry>"
             u"<entry id=\"500006\"><eng>" +
                 address +
                 u"</eng></entry>"
                 u"<entry id=\"500010\"><eng>" +
                 utf16(version) +
                 u"</eng></entry>"
                 u"<entry id=\"400200\"><eng>There is a newer version available.</eng></entry>"
                 u"<entry id=\"400210\"><eng>There is improved version available.</eng></entry>"
                 u"<entry id=\"400230\"><eng>Would you like to check it out?</eng></entry>");
    return describe(u"MainWindow");
  }

  // The stored stamp, in hours since 1970 as the clock gives them; 0 when none is stored.
  int32_t stamp() {
    return static_cast<int32_t>(
        readDword(AppTest::section(u"MainWindow\\Version").c_str(), u"Update", 0));
  }
  void setStamp(int32_t hours) {
    writeDword(AppTest::section(u"MainWindow\\Version").c_str(), u"Update",
               static_cast<uint32_t>(hours));
  }
  // Counts the requests the server has answered, which is the number of checks that reached the
  // network.
  size_t checks() const { return m_server.requestCount(); }

  lumetra::testlib::HttpServer m_server;
  winapi::seam::SystemTimeFunction m_clock = nullptr;
  winapi::seam::ShellExecuteExFunction m_shell = nullptr;
  size_t m_requests = 0;
};

}  // namespace

// 720 hours are 30 days. 719 hours after the first stamp nothing happens; at 720 the check runs
// and stores the current hour.
TEST_F(UpdateCheck, OncePerThirtyDaysAndOnlyForARegularVersion) {
  m_server.reply("/software/Korvane/version/check/", "*1.00");
  AppWindow* window = describeWith("1.00");

  window->checkForUpdate(nullptr);
  EXPECT_EQ(stamp(), 500000) << "the first run stores the stamp";
  EXPECT_EQ(checks(), 0u) << "and checks nothing";

  g_hours = 500000 + 719;
  window->checkForUpdate(nullptr);
  EXPECT_EQ(checks(), 0u);
  EXPECT_EQ(stamp(), 500000) << "too early: nothing stored";

  g_hours = 500000 + 720;
  window->checkForUpdate(nullptr);
  ASSERT_EQ(checks(), 1u);
  EXPECT_EQ(m_server.requests()[0].target, "/software/Korvane/version/check/");
  EXPECT_EQ(stamp(), 500720);
  EXPECT_TRUE(winapi::HeadlessDriver::current()->shownMessageBoxes().empty())
      << "a reply that names the running version is up to date";

  // Neither version has four characters, and the reply test in ReplyDecidesWhetherToAsk requires
  // four. The stamp stays at 1 even with the clock far past it, and no request is made.
  for (const char* irregular : {"1.3", "1.345"}) {
    AppWindow* other = describeWith(irregular);
    setStamp(1);
    g_hours = 600000;
    other->checkForUpdate(nullptr);
    EXPECT_EQ(stamp(), 1) << irregular;
  }
  EXPECT_EQ(checks(), 1u);

  // Offline, the check leaves the stamp as it was.
  setenv("LUMETRA_NETWORK", "offline", 1);
  AppWindow* offline = describeWith("1.00");
  offline->checkForUpdate(nullptr);
  EXPECT_EQ(stamp(), 1) << "offline: tried again at the next start";
}

// Only a reply of a star followed by four characters other than the running version asks the user.
TEST_F(UpdateCheck, ReplyDecidesWhetherToAsk) {
  EXPECT_FALSE(AppWindow::announcesNewerVersion(u"*1.00", u"1.00"));
  EXPECT_TRUE(AppWindow::announcesNewerVersion(u"*1.01", u"1.00"));
  EXPECT_FALSE(AppWindow::announcesNewerVersion(u"1.01", u"1.00")) << "no leading star";
  EXPECT_FALSE(AppWindow::announcesNewerVersion(u"*1.0", u"1.00")) << "four characters";
  EXPECT_FALSE(AppWindow::announcesNewerVersion(u"*1.01 (1.00 users)", u"1.00"));

  auto& headless = *winapi::HeadlessDriver::current();
  m_server.reply("/software/Korvane/version/check/", "*1.01");
  AppWindow* window = describeWith("1.00");
  // The question is a Yes/No confirmation window of its own, titled by the "improved version"
  // text; closing it answers No, Enter takes the default Yes.
  auto answerQuestion = [&](bool yes) {
    std::thread check([window] { window->checkForUpdate(nullptr); });
    HWND question = nullptr;
    lumetra::apptest::waitFor([&] {
      HWND found = ::FindWindowW(nullptr, u"There is improved version available.");
      if (found != nullptr && ::IsWindowVisible(found) && ::GetForegroundWindow() == found) {
        question = found;
      }
      return question != nullptr;
    });
    EXPECT_NE(question, nullptr) << "the question is shown";
    if (question != nullptr) {
      ::SendMessageW(question, WM_NULL, 0, 0);
      if (yes) {
        headless.key(VK_RETURN, true);
        headless.key(VK_RETURN, false);
      } else {
        headless.requestClose(question);
      }
    }
    // The check thread ends once the question is answered.
    check.join();
  };
  // A stamp of 1 is far enough in the past for the check to run at hour 500000.
  setStamp(1);
  answerQuestion(false);
  EXPECT_TRUE(headless.shownMessageBoxes().empty()) << "no plain message box";
  EXPECT_TRUE(lumetra::apptest::openedTargets().empty()) << "No opens nothing";
  // After a No the stamp is still advanced to the current hour.
  EXPECT_EQ(stamp(), 500000);

  setStamp(1);
  answerQuestion(true);
  // Yes opens the product page from the pack.
  EXPECT_EQ(lumetra::apptest::openedTargets(),
            std::vector<std::u16string>{u"http://product.invalid/"});

  // A 404 shows nothing.
  m_server.reply("/software/Korvane/version/check/", "nothing here", 404);
  setStamp(1);
  window->checkForUpdate(nullptr);
  EXPECT_TRUE(headless.shownMessageBoxes().empty());
  EXPECT_EQ(stamp(), 500000) << "a failed download still advances the stamp";
}

// With no address the first run stores no stamp, a stored stamp is left alone, and no request is
// made.
TEST_F(UpdateCheck, EmptyAddressDoesNothingAtAll) {
  AppWindow* window = describeWith("1.00", false);
  window->checkForUpdate(nullptr);
  EXPECT_EQ(stamp(), 0) << "no stamp";
  setStamp(1);
  window->checkForUpdate(nullptr);
  EXPECT_EQ(stamp(), 1);
  EXPECT_EQ(checks(), 0u);
}
