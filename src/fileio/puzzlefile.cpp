#include "fileio/puzzlefile.h"

#include <QFile>
#include <QSaveFile>
#include <filesystem>
#include <memory>

#include "board/sdkformat.h"

namespace numquill {

namespace {

std::string Named(const std::string& path, const std::string& fault) {
  return "\"" + path + "\": " + fault;
}

std::string Describe(const QFileDevice& file) {
  switch (file.error()) {
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
      return "File access denied (" + file.errorString().toStdString() + ")";
    case QFileDevice::ResourceError:
      return "Disk full (" + file.errorString().toStdString() + ")";
    default:
      return file.errorString().toStdString();
  }
}

}  // namespace

bool ReadAllBytes(const std::string& path, std::string& bytes, std::string& error) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    error = Named(path, file.exists() ? Describe(file) : "File not found");
    return false;
  }
  const QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    error = Named(path, Describe(file));
    return false;
  }
  bytes.assign(data.constData(), static_cast<std::size_t>(data.size()));
  return true;
}

std::string ReadPuzzleFile(const std::string& path, Board& loaded) {
  std::string bytes, error;
  if (!ReadAllBytes(path, bytes, error)) return error;
  const std::string fault =
      ReadSdk(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), loaded);
  return fault.empty() ? fault : Named(path, fault);
}

std::string OpenPuzzleFile(const std::string& path, Board& board) {
  auto scratch = std::make_unique<Board>();
  std::string error = ReadPuzzleFile(path, *scratch);
  if (error.empty()) AdoptLoaded(board, *scratch);
  return error;
}

// Qt reports a full disk as a plain write error, often without a message: say what it is.
std::string DescribeWriteFailure(const std::string& path, const QSaveFile& file,
                                 std::size_t needed) {
  std::error_code ec;
  const auto parent = std::filesystem::absolute(path, ec).parent_path();
  const auto space = std::filesystem::space(parent, ec);
  if (!ec && space.available < needed + 4096) return Named(path, "Disk full");
  return Named(path, Describe(file));
}

std::string SavePuzzleFile(const std::string& path, const Board& board) {
  const std::vector<std::uint8_t> bytes = WriteSdk(board);
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) return Named(path, Describe(file));
  const auto size = static_cast<qint64>(bytes.size());
  if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
    const std::string error = DescribeWriteFailure(path, file, bytes.size());
    file.cancelWriting();
    return error;
  }
  if (!file.commit()) return DescribeWriteFailure(path, file, bytes.size());
  return {};
}

}  // namespace numquill
