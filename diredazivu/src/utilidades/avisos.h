// Where what the library has for a run's log (vfs::Notices) is written.
#pragma once
#include <cstdio>
#include <string>

#include "vfs/paths.h"
#include "vfs/text_writer.h"

// What a call whose log is the console has for that log: its drawing and
// its rewrites say it here (a folder without locks once for the call), and
// the lines go to the console when the call ends.
struct AvisosEnConsola {
  AvisosEnConsola() = default;
  AvisosEnConsola(const AvisosEnConsola&) = delete;
  AvisosEnConsola& operator=(const AvisosEnConsola&) = delete;
  ~AvisosEnConsola() { vfs::put_lines(avisos, stdout); }

  vfs::Notices avisos;
  vfs::FolderNames carpetas{&avisos};  // for the call's rewrites
};

// Writes the lines of `avisos` into `log` (on the console while it is not
// open); true when one names files a recovery left to the user, which the
// run's result says.
inline bool AvisaEnRegistro(const vfs::Notices& avisos, vfs::CrlfWriter& log) {
  for (const std::string& linea : avisos.lines) {
    if (log.is_open()) {
      log.write(linea);
    } else {
      std::fputs(linea.c_str(), stdout);
    }
  }
  std::fflush(stdout);
  return avisos.left_to_user;
}
