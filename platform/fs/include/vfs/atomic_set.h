// Several whole-file rewrites that take their targets' names together: a
// kill at any moment leaves the old files or the new ones, or a journal
// from which recover_sets() puts one of them back.
#pragma once
#include <span>
#include <string_view>

#include "vfs/atomic_file.h"

namespace vfs {

// Syncs every file, then renames them all over their targets: first a
// journal naming them is written and synced beside the first target, then
// the existing targets are renamed aside, then the new files renamed in,
// and the journal removed last (the set is replaced from that moment), the
// old files after it. False when a step failed: every target is then as it
// was and no file is committed.
bool commit_set(std::span<AtomicFile* const> files);

// Completes or undoes every set whose commit a killed process left in
// `folder` (its journal no live process holds): the new files when all of
// them had been renamed in, the old ones otherwise. A run writing into the
// folder calls it before anything else.
void recover_sets(std::string_view folder);

// Called with 1, 2, ... after each step of commit_set() that changes the
// folder: the journal written, each rename, the journal removed. Tests stop
// a commit there.
extern void (*commit_set_step)(int step);

}  // namespace vfs
