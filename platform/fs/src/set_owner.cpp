#include "set_owner.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace vfs {
namespace {

std::string boot_id() {
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::getline(in, id);
  return id;
}

// The start time of a process in clock ticks after boot (field 22 of its
// /proc stat, after the name in parentheses); false when it cannot be read.
bool start_of(std::uint64_t pid, std::uint64_t& start) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  // Fields 3 to 21, then the start time.
  for (int i = 3; i <= 21; ++i) fields >> field;
  return static_cast<bool>(fields >> start);
}

}  // namespace

set_journal::Owner this_process() {
  set_journal::Owner owner;
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0) owner.host = host;
  owner.boot = boot_id();
  owner.pid = static_cast<std::uint64_t>(::getpid());
  start_of(owner.pid, owner.start);
  return owner;
}

namespace {

// Whether the process `pid` of this host's boot that started at `recorded`
// still runs.
OwnerState state_here(std::uint64_t recorded_pid, std::uint64_t recorded_start) {
  std::uint64_t start = 0;
  if (start_of(recorded_pid, start)) return start == recorded_start ? OwnerState::alive : OwnerState::gone;
  // Without /proc: the id alone.
  const pid_t pid = static_cast<pid_t>(recorded_pid);
  if (static_cast<std::uint64_t>(pid) != recorded_pid || pid <= 0) return OwnerState::gone;
  return ::kill(pid, 0) == 0 || errno == EPERM ? OwnerState::alive : OwnerState::gone;
}

}  // namespace

OwnerState state_of(const set_journal::Owner& owner) {
  const set_journal::Owner self = this_process();
  if (owner.host != self.host) return OwnerState::elsewhere;
  if (owner.boot != self.boot) return OwnerState::gone;  // that boot has ended
  return state_here(owner.pid, owner.start);
}

OwnerState state_of(const set_journal::Claim& claim) {
  const set_journal::Claim self = set_journal::claim_of(this_process());
  if (claim.host != self.host) return OwnerState::elsewhere;
  if (claim.boot != self.boot) return OwnerState::gone;
  return state_here(claim.pid, claim.start);
}

std::string owner_words(const set_journal::Owner& owner, OwnerState state) {
  const std::string who = "lo tiene el proceso " + std::to_string(owner.pid) + " de " + owner.host;
  if (state == OwnerState::elsewhere) {
    return who + " (otra maquina); si alli ya no se ejecuta, repita desde " + owner.host +
           ", que recupera el juego";
  }
  return who + ", que sigue en marcha; repita cuando acabe";
}

}  // namespace vfs
