// Another local user for the tests that attack the program as one.
#include "testlib/OtherUser.h"

#include "testlib/Process.h"
#include "testlib/Wait.h"

#include <unistd.h>

#include <chrono>

namespace lumetra::testlib {

std::string otherUserUnavailable() {
  // setpriv can change ids only for root; the empty string returned last means the other user is
  // available.
  if (getuid() != 0) return "acting as another user needs root (setpriv)";
  if (run({"setpriv", "--version"}).exitCode != 0) return "setpriv (util-linux) is not installed";
  return {};
}

std::vector<std::string> asOtherUser(const std::vector<std::string>& argv) {
  const std::string id = std::to_string(kOtherUser);
  // Real and effective user and group ids all become kOtherUser, and supplementary groups are
  // dropped; argv follows setpriv's options.
  std::vector<std::string> command{"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"};
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

std::vector<std::string> squatterAsOtherUser(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{besideSelf("lumetra_squatter").string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return asOtherUser(argv);
}

bool squatterSaid(ChildProcess& squatter, const std::string& what, std::string* said, int seconds) {
  // Each check appends what was read, so `said` collects all output; the wait also ends once the
  // squatter has stopped.
  waitUntil(
      [&] {
        *said += squatter.readOutput();
        return said->find(what) != std::string::npos || !squatter.running();
      },
      std::chrono::seconds(seconds));
  // Checked again because the wait also ends when the squatter stops without saying it.
  return said->find(what) != std::string::npos;
}

}  // namespace lumetra::testlib
