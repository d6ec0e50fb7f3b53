// Another local user, as tests attack the program: a user id that no account on the machine has,
// taken through setpriv (util-linux), which only root may do.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace lumetra::testlib {

class ChildProcess;

/// The other user's id (and group id).
constexpr uid_t kOtherUser = 4242;

/// Why a test cannot act as the other user here (it does not run as root, or setpriv is
/// missing); empty when it can. A test that needs the other user skips with this reason.
std::string otherUserUnavailable();

/// `argv` run as the other user, with no supplementary groups: setpriv in front of it.
std::vector<std::string> asOtherUser(const std::vector<std::string>& argv);

/// The squatter (testlib/squatter/Squatter.cpp) run as the other user with `arguments`, as argv.
std::vector<std::string> squatterAsOtherUser(const std::vector<std::string>& arguments);

/// Waits at most `seconds` until the squatter `squatter` (started with its output captured) has
/// said `what` since it started, or has ended; whether it said it. What it said goes to `said`.
bool squatterSaid(ChildProcess& squatter, const std::string& what, std::string* said,
                  int seconds = 30);

}  // namespace lumetra::testlib
