// A temporary folder with one written disc image and the reader opened on it.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/shell/disc/xbox_image.h"
#include "tests/support/run_program.h"
#include "tests/support/title_xex.h"
#include "tests/support/xdvdfs_writer.h"

class XboxImageTest : public ::testing::Test {
 protected:
  std::filesystem::path WriteImage(const testkit::XdvdfsWriter& writer) {
    // The counter goes up before it is used, so the first image is disc1.iso and the next
    // disc2.iso; one test can write several without overwriting the first.
    const auto path = folder_.path() / (L"disc" + std::to_wstring(++images_) + L".iso");
    // Each write replaces the layout, so it describes the latest image.
    layout_ = writer.Write(path);
    return path;
  }
  // The image is written before the reader opens it, so layout_ is set even when opening fails.
  bool Open(const testkit::XdvdfsWriter& writer) { return image_.Open(WriteImage(writer), error_); }

  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const auto& f : image_.files) paths.push_back(f.path);
    return paths;
  }

  testkit::TempFolder folder_;
  testkit::XdvdfsLayout layout_;
  iso::XboxImage image_;
  std::string error_;
  int images_ = 0;
};
