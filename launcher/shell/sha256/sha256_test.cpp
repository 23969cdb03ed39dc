// Both block engines against the FIPS 180 example digests, against each
// other for every way of splitting the input, and against openssl.
#include "launcher/shell/sha256/sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

// Lists only engines this processor runs: Hash replaces a missing one with the portable engine,
// which would then be tested twice under two names.
std::vector<sha256::Engine> Engines() {
  std::vector<sha256::Engine> engines = {sha256::Engine::kPortable};
  if (sha256::EngineAvailable(sha256::Engine::kShaExtensions)) engines.push_back(sha256::Engine::kShaExtensions);
  return engines;
}

std::string HexOf(const std::string& bytes, sha256::Engine engine) {
  sha256::Hash hash(engine);
  hash.Add(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  uint8_t digest[32];
  hash.Finish(digest);
  return sha256::DigestHex(digest);
}

// Fills a string from a linear congruential generator with a fixed seed, so each run sees the same
// bytes. Unsigned overflow wraps by definition.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  uint32_t x = 0x12345678;
  for (char& c : bytes) {
    x = x * 1103515245 + 12345;
    // Bits 23 to 30 are taken, since the low bits of such a generator repeat after short periods.
    c = char(x >> 23);
  }
  return bytes;
}

TEST(Sha256, ExampleDigests) {
  // The 56-byte message leaves no room for the length in its block, so its padding runs into a
  // second one. A million bytes are exactly 15625 blocks, so there the padding forms a block of
  // its own.
  const struct {
    std::string message;
    const char* digest;
  } kCases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
       "nopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (sha256::Engine engine : Engines()) {
    for (const auto& c : kCases) {
      EXPECT_EQ(HexOf(c.message, engine), c.digest)
          << "engine " << int(engine) << ", " << c.message.size() << " bytes";
    }
  }
}

TEST(Sha256, EveryLengthAndSplitAgrees) {
  // Lengths around the padding boundaries (55, 56, 63, 64, 119, 120, ...),
  // fed whole and in two pieces split at every point, give one digest in
  // either engine; the object starts over after Finish.
  const std::string data = Pattern(300);
  for (size_t length = 0; length <= data.size(); ++length) {
    const std::string whole = HexOf(data.substr(0, length), sha256::Engine::kPortable);
    for (sha256::Engine engine : Engines()) {
      sha256::Hash hash(engine);
      // Below 140 bytes each split point is tried, which covers the ends of the first two blocks;
      // from 140 on, each 13th is enough and saves time.
      for (size_t split = 0; split <= length; split += (length < 140 ? 1 : 13)) {
        hash.Add(reinterpret_cast<const uint8_t*>(data.data()), split);
        hash.Add(reinterpret_cast<const uint8_t*>(data.data()) + split, length - split);
        uint8_t digest[32];
        hash.Finish(digest);
        ASSERT_EQ(sha256::DigestHex(digest), whole) << "length " << length << ", split " << split;
      }
    }
  }
}

TEST(Sha256, BestEngineIsUsable) {
  EXPECT_TRUE(sha256::EngineAvailable(sha256::BestEngine()));
  EXPECT_EQ(sha256::Hash().engine(), sha256::BestEngine());
  EXPECT_TRUE(sha256::EngineAvailable(sha256::Engine::kPortable));
}

#if !defined(_WIN32)
// openssl is a Linux program: this part runs in the native build only.
TEST(Sha256, SameAsOpenssl) {
  // The process number keeps runs at the same time out of each other's files.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("sha256_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The sizes sit around the padding limits and just past large whole-block counts: 5 MiB plus 61
  // leaves 61 bytes pending, more than 55, so the padding needs an extra block.
  for (size_t size : {size_t(0), size_t(1), size_t(55), size_t(56), size_t(64), size_t(65), size_t(1000),
                      size_t((1u << 20) + 3), size_t((5u << 20) + 61)}) {
    const std::string bytes = Pattern(size);
    const std::filesystem::path file = folder / ("f" + std::to_string(size));
    // The temporary stream closes at the end of this statement, so the file is complete before
    // openssl opens it.
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    FILE* pipe = ::popen(("openssl dgst -sha256 -r '" + file.string() + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    const bool read = std::fgets(line, sizeof(line), pipe) != nullptr;
    // pclose waits for openssl and returns its exit status; the line has to be read before, as the
    // pipe is gone afterwards.
    ASSERT_EQ(::pclose(pipe), 0) << "openssl failed";
    ASSERT_TRUE(read);
    // With -r the digest comes first in the line, so the first 64 characters are all of it.
    const std::string expected = std::string(line).substr(0, 64);
    for (sha256::Engine engine : Engines()) EXPECT_EQ(HexOf(bytes, engine), expected) << size << " bytes";
  }
  std::filesystem::remove_all(folder);
}
#endif

}  // namespace
