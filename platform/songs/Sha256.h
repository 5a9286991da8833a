// Sha256: the SHA-256 digest (FIPS 180-4) of a byte string, as 64 lower-case hex digits. The
// player's song library names a song by the digest of its audio file, so the same file imported
// twice is recognised and its progress follows it whatever position it takes in the menu.
// Plain arithmetic; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vt {

class Sha256 {
 public:
  Sha256();
  void Update(const void* data, std::size_t size);
  // The digest of everything given so far; the object is spent afterwards.
  std::string HexDigest();

  static std::string Hex(const std::vector<std::uint8_t>& bytes);

 private:
  void Block(const std::uint8_t* p);
  std::uint32_t h_[8];
  std::uint8_t buf_[64];
  std::size_t used_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace vt
