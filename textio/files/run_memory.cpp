/*
 * Takes two blocks up front through a replaceable allocator and lends one of them out repeatedly,
 * with a fresh allocation serving whoever asks while it is out.
 */
#include "textio/files/run_memory.h"

#include <cstdlib>
#include <utility>

namespace callstats {

RunMemory::RunMemory()
    : RunMemory([](std::size_t size) { return std::malloc(size); }, [](void* p) { std::free(p); }) {
}

RunMemory::RunMemory(Allocate allocate, Release release)
    : allocate_(std::move(allocate)), release_(std::move(release)) {}

RunMemory::~RunMemory() {
  // The file buffer is released even while lent, so a borrower must be done with it by now.
  if (fileBuffer_ != nullptr) release_(fileBuffer_);
  if (textSpace_ != nullptr) release_(textSpace_);
}

bool RunMemory::reserve() {
  if (reserved()) return true;
  void* textSpace = allocate_(kTextSpaceSize);
  if (textSpace == nullptr) return false;
  void* fileBuffer = allocate_(kReadBlockSize);
  if (fileBuffer == nullptr) {
    release_(textSpace);
    return false;
  }
  // Stored only once both blocks are had, because reserved() looks at textSpace_ alone.
  textSpace_ = textSpace;
  fileBuffer_ = static_cast<char*>(fileBuffer);
  return true;
}

char* RunMemory::takeReadBlock() {
  if (fileBuffer_ != nullptr && !fileBufferLent_) {
    fileBufferLent_ = true;
    return fileBuffer_;
  }
  return static_cast<char*>(allocate_(kReadBlockSize));
}

void RunMemory::returnReadBlock(char* block) {
  if (block == nullptr) return;
  if (block == fileBuffer_) {
    fileBufferLent_ = false;
  } else {
    release_(block);
  }
}

}  // namespace callstats
