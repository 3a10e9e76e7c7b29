/*
 * Keeps a design file as two runs of raw element bytes: the seed read at opening and the elements
 * added since. Database::open checks the control block, takes the model's units and origin from it
 * and fills the level and line style tables. Later additions are turned into bytes at once and
 * appended, and saving writes the seed, the additions and the end word in that order. The seed is
 * not modified after opening, so each save rewrites the full file from the same start.
 */
#include "dgnkit/database.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <string_view>

#include "dgn7/codec.h"
#include "dgn7/reader.h"
#include "vfs/atomic_file.h"
#include "vfs/line_reader.h"
#include "vfs/paths.h"

namespace dgnkit {

namespace {

// Bytes of the control block holding the sub-units per master unit and the
// UORs per sub-unit.
constexpr std::size_t kOffSubunits = 1112;
constexpr std::size_t kOffUorPerSubunit = 1116;
constexpr int kMaxLevel = 63;

// Reads the file's elements up to the end-of-design word. False when it is
// not a design file (no control block, or a cut element).
Status read_seed(int fd, std::vector<unsigned char>& seed) {
  dgn7::ElementReader reader(fd);
  // Only the first element is checked as a control block. Its size is tested here because open
  // reads the units and the global origin from it at fixed offsets.
  for (bool first = true;; first = false) {
    const auto r = reader.next();
    if (r == dgn7::ElementReader::Result::kEnd) break;
    if (r != dgn7::ElementReader::Result::kElement) return Status::kNotDesignFile;
    const auto e = reader.element();
    if (first) {
      if (dgn7::type(e) != dgn7::kControlBlock || e.size() < dgn7::kControlBlockSize)
        return Status::kNotDesignFile;
      if (e[0] == dgn7::kControl2D) return Status::kNot3D;
      if (e[0] != dgn7::kControl3D) return Status::kNotDesignFile;
    }
    // Only elements are kept, not the end-of-design word, so that write_to can put new elements
    // after them and then write the end word itself.
    seed.insert(seed.end(), e.begin(), e.end());
  }
  return seed.empty() ? Status::kNotDesignFile : Status::kOk;
}

// The progress of one kit operation: a meter from the services, when they
// give one, started with the file's path and stopped at the end.
class Progress {
 public:
  // Without services, or when they give no meter, the object does nothing and the callers need no
  // checks of their own.
  Progress(Services* services, const std::string& path, int limit) {
    if (services != nullptr) meter_ = services->new_progress_meter();
    if (!meter_) return;
    meter_->start(path.c_str());
    meter_->set_limit(limit);
  }
  // Stopping in the destructor ends the meter on every return path, early failures included.
  ~Progress() {
    if (meter_) meter_->stop();
  }
  void step() {
    if (meter_) meter_->step();
  }

 private:
  std::unique_ptr<ProgressMeter> meter_;
};

// A level name that is a whole number from 1 to 63.
int level_number(std::string_view name) {
  // The whole name must be digits: "12" gives 12 and "007" gives 7, while "12a", " 5", "0" and
  // "64" give 0, which means no level number.
  int n = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
  if (ec != std::errc() || end != name.data() + name.size() || n < 1 || n > kMaxLevel) return 0;
  return n;
}

}  // namespace

std::vector<LineStyle> read_line_styles(const std::vector<std::string>& files) {
  std::vector<LineStyle> styles;
  for (const std::string& f : files) {
    vfs::LineReader reader;
    if (!reader.open(f)) continue;
    std::string line;
    while (reader.next(line)) {
      // The line is taken apart from its end, so names may contain blanks. In "Cerca viva -12" the
      // last blank is at 10, the id is read from 11 on as -12, and the name is what is left of the
      // blank, "Cerca viva".
      const auto last = line.find_last_not_of(" \t");
      if (last == std::string::npos) continue;
      const auto gap = line.find_last_of(" \t", last);
      if (gap == std::string::npos) continue;
      int id = 0;
      auto [end, ec] = std::from_chars(line.data() + gap + 1, line.data() + last + 1, id);
      if (ec != std::errc() || end != line.data() + last + 1 || id >= 0) continue;
      const auto first = line.find_first_not_of(" \t");
      const auto name_end = line.find_last_not_of(" \t", gap);
      // A line holding only an id after leading blanks has no name and is skipped.
      if (first == std::string::npos || name_end == std::string::npos || name_end < first)
        continue;
      styles.push_back({line.substr(first, name_end - first + 1), id});
    }
  }
  return styles;
}

// The default services are taken once, here, and the pointer is kept without ownership, so the
// services must outlive the database's later operations. `out` is set only on success.
Status Database::open(const std::string& path, std::unique_ptr<Database>& out, Services* services) {
  if (!initialized()) return Status::kNotInitialized;
  if (services == nullptr) services = dgnkit::services();
  const int fd = vfs::open_regular(path);
  if (fd < 0) return Status::kFileNotFound;
  Progress progress(services, path, 1);
  auto db = std::make_unique<Database>();
  db->services_ = services;
  const Status s = read_seed(fd, db->seed_);
  ::close(fd);
  progress.step();
  if (s != Status::kOk) return s;
  db->path_ = path;
  const unsigned char* tcb = db->seed_.data();
  // Held as doubles so that the product of two 32-bit values cannot overflow. 10 sub-units of 100
  // UORs give 1000 UORs per master unit; a zero or negative product falls back to 1.
  const double subunits = dgn7::get_i32(tcb + kOffSubunits);
  const double uors = dgn7::get_i32(tcb + kOffUorPerSubunit);
  db->model_.numerator = subunits * uors > 0 ? subunits * uors : 1;
  db->model_.denominator = 1;
  db->model_.origin = {dgn7::vax_to_double(tcb + dgn7::kOffGlobalOrigin),
                       dgn7::vax_to_double(tcb + dgn7::kOffGlobalOrigin + 8),
                       dgn7::vax_to_double(tcb + dgn7::kOffGlobalOrigin + 16)};
  // The first 63 entries are the numbered levels in order, entry i - 1 being level i; add_level
  // appends after them.
  for (int i = 1; i <= kMaxLevel; ++i) db->levels_.push_back({std::to_string(i), "", i});
  if (services != nullptr) db->line_styles_ = read_line_styles(services->resource_files);
  out = std::move(db);
  return Status::kOk;
}

int Database::add_level(const std::string& name, const std::string& description) {
  int id = level_number(name);
  if (id == 0) {
    id = 1;
    if (services_ != nullptr)
      services_->message("El nivel \"" + name +
                          "\" no es un número de nivel de 1 a 63: se usa el nivel 1\n");
  }
  // An entry is added even when the level is already listed, so several names can share one
  // entry_id: "12" gets 12, and "Muros" is reported and gets 1.
  levels_.push_back({name, description, id});
  return id;
}

// The bytes are taken now, so changes made to `e` afterwards do not reach the file.
void Database::add(const Element& e) {
  const auto b = e.bytes();
  elements_.insert(elements_.end(), b.begin(), b.end());
}

int64_t Database::add_shared_cell_definition(const std::string& name,
                                             const std::vector<Element>& components) {
  // The definition gets all its components before it is added, because add stores a finished copy
  // of its bytes. Identifiers count from 1 in order of definition; a repeated name gets a new one.
  Element definition;
  make_shared_cell_definition(name, definition);
  for (const Element& c : components) definition.add_component(c);
  add(definition);
  const int64_t id = static_cast<int64_t>(shared_.size()) + 1;
  shared_.push_back({name, id});
  return id;
}

Status Database::save(vfs::FolderNames* listed) { return save_as(path_, listed); }

// The commit is reached only when every write succeeded. path_ is left alone, so a later save
// still goes to the file that was opened.
Status Database::save_as(const std::string& path, vfs::FolderNames* listed) {
  vfs::AtomicFile file(path, listed);
  return write_to(file) == Status::kOk && file.commit() ? Status::kOk : Status::kWriteFailed;
}

Status Database::write_to(vfs::AtomicFile& file) {
  Progress progress(services_, file.target(), 2);
  static const unsigned char kEnd[2] = {0xFF, 0xFF};
  // After a failed write the remaining ones are skipped, but both steps are still reported,
  // matching the limit of 2. elements_ is not cleared, so the database can be written again.
  bool ok = file.ok() && file.write(seed_.data(), seed_.size());
  progress.step();
  ok = ok && file.write(elements_.data(), elements_.size()) && file.write(kEnd, 2);
  progress.step();
  return ok ? Status::kOk : Status::kWriteFailed;
}

}  // namespace dgnkit
