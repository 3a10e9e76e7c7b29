/*
 * Wraps a stdio stream whose path goes through the vfs resolver, turning failed operations into
 * CFileException, except that Open itself returns false. Open must succeed before data can be
 * read, written, positioned or synced. In sequential mode Write, Open and Sync share sinVolcar_,
 * the offset from which bytes have still to be handed to the system. Close reports late write
 * errors and leaves the object ready for another Open.
 */
#include "file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vfs/paths.h"

namespace Nodera {

namespace {

// Write access without modeCreate gives "r+b", since "wb" would empty the existing file; that mode
// fails when the file is missing.
const char* fopen_mode(unsigned flags) {
  const bool create = flags & CFile::modeCreate;
  const bool keep = flags & CFile::modeNoTruncate;
  if (create && !keep) return (flags & CFile::modeReadWrite) ? "w+b" : "wb";
  if (flags & (CFile::modeWrite | CFile::modeReadWrite)) return "r+b";
  return "rb";
}

}  // namespace

CFile::CFile(const std::string& path, unsigned flags) {
  if (!Open(path, flags))
    throw CFileException(std::string("cannot open file (") + std::strerror(errno) + ")", path);
}

// A failure here goes unreported, so a writer that needs to know must call Close first.
CFile::~CFile() {
  if (file_) std::fclose(file_);
}

bool CFile::Open(const std::string& path, unsigned flags) {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  const bool create = flags & modeCreate;
  std::string name = create ? vfs::resolve_for_create(path) : vfs::resolve(path);
  // "r+b" cannot create a file, hence this step. Append mode leaves any contents alone.
  if (create && (flags & modeNoTruncate) && !vfs::exists(name)) {
    // Create an empty file first, then open it for update without truncating.
    std::FILE* made = std::fopen(name.c_str(), "ab");
    if (!made) return false;
    std::fclose(made);
  }
  file_ = std::fopen(name.c_str(), fopen_mode(flags));
  if (!file_) return false;
  path_ = std::move(name);
  sinVolcar_ = (flags & modeSequential) ? 0 : -1;
  return true;
}

// In sequential mode, hands the system a stretch once at least 4 MiB (4194304 bytes) have
// gathered. From 0, a position of 4000000 does nothing; at 5000000 the range 0 to 5000000 is
// started and the next one waits for 9194304.
void CFile::Write(const void* data, std::size_t size) {
  if (!file_) throw CFileException("write to a file that is not open", path_);
  if (size == 0) return;
  if (std::fwrite(data, 1, size, file_) != size)
    throw CFileException(std::string("write failed (") + std::strerror(errno) + ")", path_);
  // Only a hint: the sync that follows reports what could not be written.
  constexpr std::int64_t kVolcado = std::int64_t{4} << 20;
  if (sinVolcar_ < 0) return;
  const std::int64_t hasta = ftello(file_);
  // The flush comes first because sync_file_range works on the descriptor and cannot see bytes
  // still in the stdio buffer.
  if (hasta - sinVolcar_ < kVolcado || std::fflush(file_) != 0) return;
  (void)::sync_file_range(fileno(file_), sinVolcar_, hasta - sinVolcar_, SYNC_FILE_RANGE_WRITE);
  sinVolcar_ = hasta;
}

std::size_t CFile::Read(void* data, std::size_t size) {
  if (!file_) throw CFileException("read from a file that is not open", path_);
  const std::size_t got = std::fread(data, 1, size, file_);
  // A short count without a stream error is the end of the file, which is returned and not thrown.
  if (got < size && std::ferror(file_))
    throw CFileException(std::string("read failed (") + std::strerror(errno) + ")", path_);
  return got;
}

std::int64_t CFile::Seek(std::int64_t offset, SeekPosition from) {
  if (!file_) throw CFileException("seek in a file that is not open", path_);
  if (fseeko(file_, static_cast<off_t>(offset), static_cast<int>(from)) != 0)
    throw CFileException(std::string("seek failed (") + std::strerror(errno) + ")", path_);
  return GetPosition();
}

std::int64_t CFile::GetPosition() const {
  if (!file_) throw CFileException("position of a file that is not open", path_);
  return static_cast<std::int64_t>(ftello(file_));
}

void CFile::Sync() {
  if (!file_) throw CFileException("sync of a file that is not open", path_);
  // Two stages in this order: stdio buffer to the system, then system to disk.
  if (std::fflush(file_) != 0 || ::fdatasync(fileno(file_)) != 0)
    throw CFileException(std::string("sync failed (") + std::strerror(errno) + ")", path_);
  if (sinVolcar_ >= 0) sinVolcar_ = ftello(file_);
}

void CFile::SetLength(std::int64_t length) {
  if (!file_) throw CFileException("resize of a file that is not open", path_);
  // Flushing first keeps buffered bytes from being written after the cut and lengthening the file
  // again. The position does not move.
  if (std::fflush(file_) != 0 || ::ftruncate(fileno(file_), static_cast<off_t>(length)) != 0)
    throw CFileException(std::string("resize failed (") + std::strerror(errno) + ")", path_);
}

void CFile::Close() {
  if (!file_) return;
  std::FILE* f = file_;
  // Cleared before anything can throw, so the destructor does not close the stream a second time.
  file_ = nullptr;
  // Read before fclose, after which the stream may not be used; it catches an earlier failed
  // write.
  const bool failed = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || failed)
    throw CFileException(std::string("close failed (") + std::strerror(errno) + ")", path_);
}

// "a\nb" goes out as four bytes. A '\r' already in the text is kept, so callers pass bare '\n'.
void CStdioFile::WriteString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  Write(out.data(), out.size());
}

}  // namespace Nodera
