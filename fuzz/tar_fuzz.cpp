// Extraction of any archive into a fresh folder. Input that is not gzip is compressed first, so
// the fuzzer works on the tar structure itself. The oracle is the escape check: whatever the
// archive holds (absolute paths, "..", links out of the folder and entries written through them),
// nothing may appear outside the extraction folder, and the folder beside it stays untouched.

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "support/directory_writer.h"
#include "support/tar_extract.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> gzipped(const std::uint8_t* data, std::size_t size) {
  z_stream stream{};
  ZORA_FUZZ_REQUIRE(deflateInit2(&stream, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK);
  std::vector<std::uint8_t> out(deflateBound(&stream, size) + 32);
  stream.next_in = const_cast<std::uint8_t*>(data);
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  ZORA_FUZZ_REQUIRE(deflate(&stream, Z_FINISH) == Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// The sandbox of every run: <base>/out receives the archive, <base>/beside/keep is the file an
// escaping entry would reach for.
struct Sandbox {
  fs::path base;
  fs::path out;
  fs::path beside;

  Sandbox() {
    std::string name = (fs::temp_directory_path() / "zora-tar-fuzz-XXXXXX").string();
    ZORA_FUZZ_REQUIRE(mkdtemp(name.data()) != nullptr);
    base = name;
    out = base / "out";
    beside = base / "beside";
    fs::create_directory(beside);
    std::ofstream(beside / "keep") << "kept";
    chmod((beside / "keep").c_str(), 0644);
  }
  ~Sandbox() {
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }

  // Lets the owner into every folder again (an archive may take the bits away), then empties the
  // extraction folder.
  void clear() {
    std::error_code ignored;
    if (fs::exists(out)) {
      chmod(out.c_str(), 0700);
      for (auto it = fs::recursive_directory_iterator(out, ignored);
           it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
          chmod(it->path().c_str(), 0700);
        }
      }
      fs::remove_all(out, ignored);
    }
    fs::create_directory(out);
  }

  void checkNothingEscaped() const {
    std::vector<std::string> atBase;
    for (const auto& entry : fs::directory_iterator(base)) {
      atBase.push_back(entry.path().filename());
    }
    std::ranges::sort(atBase);
    ZORA_FUZZ_REQUIRE((atBase == std::vector<std::string>{"beside", "out"}));
    ZORA_FUZZ_REQUIRE(!fs::is_symlink(base / "beside") && !fs::is_symlink(base / "out"));
    ZORA_FUZZ_REQUIRE(std::distance(fs::directory_iterator(beside), fs::directory_iterator()) == 1);
    std::ifstream keep(beside / "keep");
    std::string text((std::istreambuf_iterator<char>(keep)), std::istreambuf_iterator<char>());
    ZORA_FUZZ_REQUIRE(text == "kept");
    struct stat info {};
    ZORA_FUZZ_REQUIRE(lstat((beside / "keep").c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                      (info.st_mode & 07777) == 0644);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Sandbox sandbox;
  sandbox.clear();
  std::vector<std::uint8_t> archive;
  if (size >= 2 && data[0] == 0x1f && data[1] == 0x8b) {
    archive.assign(data, data + size);
  } else {
    archive = gzipped(data, size);
  }
  for (int strip : {0, 1}) {
    auto writer = zora::DirectoryWriter::open(sandbox.out);
    ZORA_FUZZ_REQUIRE(writer.has_value());
    (void)zora::tar::extractTarGz(archive, **writer, strip);
    sandbox.checkNothingEscaped();
  }
  return 0;
}
