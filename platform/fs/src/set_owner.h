// The owner a set's journal records, and whether it still runs: on a folder
// without locks the journal's exclusive creation is the set's lock, held
// for as long as its owner lives.
#pragma once
#include <string>

#include "set_journal/codec.h"

namespace vfs {

// This process as a journal's owner: host name, boot id, process id and
// its start time.
set_journal::Owner this_process();

enum class OwnerState {
  alive,      // a process of this host's boot, with its id and start time
  elsewhere,  // a process of another host: it cannot be told from here
  gone,       // of this host and no longer running (or of a boot before)
};
OwnerState state_of(const set_journal::Owner& owner);
// The same for the process a claim names.
OwnerState state_of(const set_journal::Claim& claim);

// The owner and the way out, for the log line of a set in use.
std::string owner_words(const set_journal::Owner& owner, OwnerState state);

}  // namespace vfs
