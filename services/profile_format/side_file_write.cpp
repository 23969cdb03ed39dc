/*
 * Fills a .new file beside the target and renames it over the target only after the stream reports
 * success. A failed write or rename removes the side file.
 */
#include "services/profile_format/side_file_write.h"

#include <fstream>
#include <system_error>

bool WriteFileReplacing(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::path side = file;
  side += L".new";
  {
    // The enclosing block closes the stream before the rename, as Windows normally refuses to move
    // a file that is still open.
    std::ofstream out(side, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing first lets the test below see errors of buffered writes.
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(side, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(side, file, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(side, ignored);
    return false;
  }
  return true;
}
