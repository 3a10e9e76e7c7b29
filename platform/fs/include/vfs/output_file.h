// Opening an output file that is written in place (a log, a task file, an
// error drawing), as opposed to one rewritten whole through AtomicFile.
#pragma once
#include <string>
#include <string_view>

namespace vfs {

class FolderNames;

// Opens an output file for writing through resolve_for_create(), created
// when missing, emptied unless `append`. An existing entry that is no
// regular file after following links (a folder, a FIFO, a device) is
// refused without blocking (errno EISDIR or EINVAL), as is a regular file
// nobody may write (no write bit: refused to root too, errno EACCES). The
// descriptor (close-on-exec) or -1. With `listed`, folders are looked up in
// its listings.
int open_output(std::string_view path, bool append = false, FolderNames* listed = nullptr);

// The file a symlinked output path (as resolve_for_create() finds it) leads
// to, so that a rewrite or a removal acts on that file and every link stays
// a link; the path as given when it is no link or the link leads nowhere.
// With `listed`, folders are looked up in its listings.
std::string link_target(std::string_view path, FolderNames* listed = nullptr);

}  // namespace vfs
