// What the built programs load at start and how they are linked, read from their own ELF
// headers: only libc (and, in a sanitizer build, the sanitizer runtimes), plus the shared C++
// runtime in a Debian build, which is hardened as Debian's packages are.
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

namespace {

std::string fileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <typename T>
T readAt(const std::string& bytes, std::size_t offset) {
  T value{};
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// The ELF types of a class: 64-bit files, or 32-bit ones (armhf). A test runs on the target,
// so the file's byte order is the test's own.
struct Elf64 {
  using Ehdr = Elf64_Ehdr;
  using Phdr = Elf64_Phdr;
  using Dyn = Elf64_Dyn;
  using Addr = Elf64_Addr;
  static constexpr unsigned char kClass = ELFCLASS64;
};
struct Elf32 {
  using Ehdr = Elf32_Ehdr;
  using Phdr = Elf32_Phdr;
  using Dyn = Elf32_Dyn;
  using Addr = Elf32_Addr;
  static constexpr unsigned char kClass = ELFCLASS32;
};
// The class of the programs: the one of the processor the tests run on.
using Elf = std::conditional_t<sizeof(void*) == 8, Elf64, Elf32>;

// The DT_NEEDED names of an ELF file of the tests' own class.
std::vector<std::string> neededLibraries(const char* path) {
  const std::string bytes = fileBytes(path);
  const auto header = readAt<Elf::Ehdr>(bytes, 0);
  EXPECT_EQ(std::memcmp(header.e_ident, ELFMAG, SELFMAG), 0) << path;
  EXPECT_EQ(header.e_ident[EI_CLASS], Elf::kClass) << path;
  std::vector<Elf::Phdr> segments;
  for (int i = 0; i < header.e_phnum; ++i) {
    segments.push_back(readAt<Elf::Phdr>(bytes, header.e_phoff + i * sizeof(Elf::Phdr)));
  }
  // A virtual address inside a loaded segment as an offset into the file.
  auto fileOffset = [&](Elf::Addr address) -> std::size_t {
    for (const Elf::Phdr& s : segments) {
      if (s.p_type == PT_LOAD && address >= s.p_vaddr && address < s.p_vaddr + s.p_filesz) {
        return address - s.p_vaddr + s.p_offset;
      }
    }
    return bytes.size();
  };
  std::vector<std::string> needed;
  for (const Elf::Phdr& s : segments) {
    if (s.p_type != PT_DYNAMIC) continue;
    std::vector<std::size_t> nameOffsets;
    std::size_t strings = bytes.size();
    for (std::size_t at = s.p_offset; at + sizeof(Elf::Dyn) <= s.p_offset + s.p_filesz;
         at += sizeof(Elf::Dyn)) {
      const auto entry = readAt<Elf::Dyn>(bytes, at);
      if (entry.d_tag == DT_NULL) break;
      if (entry.d_tag == DT_NEEDED) nameOffsets.push_back(entry.d_un.d_val);
      if (entry.d_tag == DT_STRTAB) strings = fileOffset(entry.d_un.d_ptr);
    }
    for (std::size_t name : nameOffsets) {
      if (strings + name < bytes.size()) needed.emplace_back(bytes.c_str() + strings + name);
    }
  }
  return needed;
}

bool isSanitizerRuntime(const std::string& library) {
  for (const char* prefix :
       {"libasan", "libubsan", "libclang_rt", "libpthread", "libdl", "librt"}) {
    if (library.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// A plain build carries the C++ runtime in the programs; a Debian build (the package) links it
// shared, as Debian's packages do. Neither loads the maths library.
TEST(ProgramLinkingTest, OnlyLibcAndTheSharedRuntimeOfADebianBuildAreLoadedAtStart) {
  for (const char* program : {CALLSTATS_PROGRAM_FILE, CALLSTATS_SHELL_PROGRAM_FILE}) {
    SCOPED_TRACE(program);
    const std::vector<std::string> needed = neededLibraries(program);
    EXPECT_NE(std::find(needed.begin(), needed.end(), "libc.so.6"), needed.end());
    const bool sharedRuntime =
        std::find(needed.begin(), needed.end(), "libstdc++.so.6") != needed.end();
    EXPECT_EQ(sharedRuntime, CALLSTATS_SHARED_RUNTIME != 0);
    for (const std::string& library : needed) {
      const bool runtime = library == "libstdc++.so.6" || library == "libgcc_s.so.1";
      EXPECT_TRUE(library == "libc.so.6" || library.rfind("ld-linux", 0) == 0 ||
                  library == "ld64.so.1" ||  // s390x's dynamic loader
                  isSanitizerRuntime(library) || (runtime && CALLSTATS_SHARED_RUNTIME))
          << library;
    }
  }
}

// A Debian build has Debian's hardening: BIND_NOW and a read-only relocation segment, and the
// position-independent form; a plain build is left as the compiler makes it.
TEST(ProgramLinkingTest, ADebianBuildIsHardened) {
  if (!CALLSTATS_SHARED_RUNTIME) GTEST_SKIP() << "not a Debian build";
  for (const char* program : {CALLSTATS_PROGRAM_FILE, CALLSTATS_SHELL_PROGRAM_FILE}) {
    SCOPED_TRACE(program);
    const std::string bytes = fileBytes(program);
    const auto header = readAt<Elf::Ehdr>(bytes, 0);
    EXPECT_EQ(header.e_type, ET_DYN);  // PIE
    bool relro = false;
    bool bindNow = false;
    for (int i = 0; i < header.e_phnum; ++i) {
      const auto segment = readAt<Elf::Phdr>(bytes, header.e_phoff + i * sizeof(Elf::Phdr));
      relro = relro || segment.p_type == PT_GNU_RELRO;
      if (segment.p_type != PT_DYNAMIC) continue;
      for (std::size_t at = segment.p_offset;
           at + sizeof(Elf::Dyn) <= segment.p_offset + segment.p_filesz; at += sizeof(Elf::Dyn)) {
        const auto entry = readAt<Elf::Dyn>(bytes, at);
        if (entry.d_tag == DT_NULL) break;
        bindNow = bindNow || entry.d_tag == DT_BIND_NOW ||
                  (entry.d_tag == DT_FLAGS && (entry.d_un.d_val & DF_BIND_NOW)) ||
                  (entry.d_tag == DT_FLAGS_1 && (entry.d_un.d_val & DF_1_NOW));
      }
    }
    EXPECT_TRUE(relro);
    EXPECT_TRUE(bindNow);
    // Fortified calls: the checking variants of the C library's functions are linked.
    EXPECT_NE(bytes.find("_chk"), std::string::npos);
  }
}

}  // namespace
