#include "fileio/puzzlefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "board/printable.h"
#include "board/sdkformat.h"
#include "board/textpuzzle.h"
#include "board/textreader.h"

namespace numquill {

namespace {

std::atomic<WriteCall> writeCall{nullptr};

std::string SystemMessage(int error) {
  return std::strerror(error);
}

// The words the program has always used for the common faults, the system's for the rest.
std::string DescribeError(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "Disk full";
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return "File access denied (" + SystemMessage(error) + ")";
    default:
      return SystemMessage(error);
  }
}

// `what` names what the file was to hold: "a puzzle", "a picture".
std::string NotRegular(std::string_view what) {
  return "Not a regular file (a folder, device, pipe or socket cannot hold " + std::string(what) +
         ")";
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes it now, for the caller to see the result (a delayed write error shows here).
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
  const WriteCall call = writeCall.load();
  while (!bytes.empty()) {
    const ssize_t n =
        call ? call(fd, bytes.data(), bytes.size()) : ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {  // nothing taken and no reason given: the device is full
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A name beside the target that no other save picks: the process, a counter and the clock.
std::string TemporaryName(const std::filesystem::path& target, int attempt) {
  static std::atomic<unsigned> counter{0};
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  // Cut, so that a long but allowed name still leaves room for the suffix.
  std::string name = ".";
  name.append(target.filename().string().substr(0, 180))
      .append(".save-")
      .append(std::to_string(::getpid()))
      .append("-")
      .append(std::to_string(counter++))
      .append("-")
      .append(std::to_string((ticks + attempt) & 0xFFFFFF));
  return (target.parent_path() / name).string();
}

}  // namespace

std::string NamedFault(const std::string& path, const std::string& fault) {
  std::string text = "\"";
  text.append(Printable(path)).append("\": ").append(fault);
  return text;
}

std::string TooLargeFault(const std::string& path, std::size_t limit) {
  return NamedFault(path,
                    "Too large for a puzzle file (more than " + std::to_string(limit) + " bytes)");
}

void SetWriteCallForTesting(WriteCall call) {
  writeCall.store(call);
}

bool ReadAllBytes(const std::string& path, std::string& bytes, std::string& error,
                  std::size_t limit) {
  // Not blocking: opening a pipe for reading would otherwise wait for a writer forever.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    const int cause = errno;
    error = NamedFault(path, cause == ENOENT ? "File not found" : DescribeError(cause));
    return false;
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    error = NamedFault(path, DescribeError(errno));
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = NamedFault(path, NotRegular("a puzzle"));
    return false;
  }
  if (static_cast<std::size_t>(info.st_size) > limit) {
    error = TooLargeFault(path, limit);
    return false;
  }
  // The size can change under us: read to the end, but never past the limit.
  std::string data(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), limit) + 1, '\0');
  std::size_t got = 0;
  for (;;) {
    if (got == data.size()) {
      if (data.size() > limit) {
        error = TooLargeFault(path, limit);
        return false;
      }
      data.resize(std::min(data.size() * 2, limit + 1));
    }
    const ssize_t n = ::read(file.get(), data.data() + got, data.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = NamedFault(path, DescribeError(errno));
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  data.resize(got);
  bytes = std::move(data);
  return true;
}

std::string ReadPuzzleFile(const std::string& path, Board& loaded) {
  std::string bytes, error;
  if (!ReadAllBytes(path, bytes, error)) return error;
  const std::string fault =
      ReadSdk(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), loaded);
  return fault.empty() ? fault : NamedFault(path, fault);
}

std::string ReadPuzzleFileOrText(const std::string& path, Board& loaded, TextPuzzles& text) {
  text = {};
  std::string bytes, error;
  if (!ReadAllBytes(path, bytes, error, MaxPuzzleTextBytes)) return error;
  const auto raw = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (LooksLikeSdk(raw)) {
    if (bytes.size() > MaxPuzzleFileBytes) return TooLargeFault(path, MaxPuzzleFileBytes);
    const std::string fault = ReadSdk(raw, loaded);
    return fault.empty() ? fault : NamedFault(path, fault);
  }
  // Entries that are no puzzle are counted, not kept, so junk costs no memory.
  ReadTextEntries(bytes, {}, [&](TextEntry& entry) {
    if (entry.fault.empty()) {
      text.puzzles.push_back(std::move(entry.text));
    } else if (text.skipped++ == 0) {
      text.firstSkipped = "line " + std::to_string(entry.line) + ": " + entry.fault;
    }
  });
  bytes = std::string();
  if (text.puzzles.empty()) {
    const std::string why = text.firstSkipped;
    text = {};
    return NamedFault(
        path, why.empty() ? "Neither a puzzle file nor text puzzles"
                          : "Neither a puzzle file nor text puzzles (" + Printable(why) + ")");
  }
  text.puzzles.shrink_to_fit();
  return {};
}

std::string OpenPuzzleFile(const std::string& path, Board& board) {
  auto scratch = std::make_unique<Board>();
  std::string error = ReadPuzzleFile(path, *scratch);
  if (error.empty()) AdoptLoaded(board, *scratch);
  return error;
}

std::string WriteWholeFile(const std::string& path, std::string_view bytes, std::string_view what) {
  if (path.empty()) return NamedFault(path, DescribeError(ENOENT));
  std::filesystem::path target = path;
  struct stat info {};
  bool exists = false;
  if (::stat(path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return NamedFault(path, NotRegular(what));
    // Renaming over a file ignores its own mode: a file the user may not write stays as it is.
    if (::access(path.c_str(), W_OK) != 0) return NamedFault(path, DescribeError(errno));
    exists = true;
    // Through a symbolic link the file it points to is replaced; the link stays.
    std::error_code ec;
    const auto resolved = std::filesystem::canonical(target, ec);
    if (!ec) target = resolved;
  }
  if (target.filename().empty()) return NamedFault(path, DescribeError(EISDIR));
  if (target.parent_path().empty()) target = "." / target;

  std::string temporary;
  FileDescriptor file;
  for (int attempt = 0; attempt < 100 && file.get() < 0; ++attempt) {
    temporary = TemporaryName(target, attempt);
    file = FileDescriptor(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666));
    if (file.get() < 0 && errno != EEXIST) break;
  }
  if (file.get() < 0) {
    const int cause = errno;
    // The new file is made beside the target: its folder is missing, not the file.
    if (cause == ENOENT || cause == ENOTDIR)
      return NamedFault(
          path, "The folder \"" + Printable(target.parent_path().string()) + "\" does not exist");
    return NamedFault(path, DescribeError(cause));
  }

  auto fail = [&](int cause) {
    ::unlink(temporary.c_str());
    return NamedFault(path, DescribeError(cause));
  };
  if (!WriteAll(file.get(), bytes)) return fail(errno);
  // Some file systems only report a full disk when the data goes out.
  if (::fsync(file.get()) != 0 && errno != EINVAL) return fail(errno);
  if (exists) (void)::fchmod(file.get(), info.st_mode & 07777);
  if (file.Close() != 0) return fail(errno);
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
  // The rename itself reaches the disk with the folder.
  FileDescriptor folder(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) (void)::fsync(folder.get());
  return {};
}

std::string SavePuzzleFile(const std::string& path, const Board& board) {
  const std::vector<std::uint8_t> bytes = WriteSdk(board);
  return WriteWholeFile(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace numquill
