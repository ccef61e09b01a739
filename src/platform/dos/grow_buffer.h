#pragma once
// A growable array of trivially copyable values in its own mapping: growing
// moves the pages instead of copying them (mremap), so a listing of a million
// entries never holds two copies of itself, and only pages written take memory.
#include <sys/mman.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace dos {

template <class T>
class GrowBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  GrowBuffer() = default;
  ~GrowBuffer() { release(); }
  GrowBuffer(GrowBuffer&& o) noexcept
      : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)), bytes_(std::exchange(o.bytes_, 0)) {}
  GrowBuffer& operator=(GrowBuffer&& o) noexcept {
    if (this != &o) {
      release();
      data_ = std::exchange(o.data_, nullptr);
      size_ = std::exchange(o.size_, 0);
      bytes_ = std::exchange(o.bytes_, 0);
    }
    return *this;
  }
  GrowBuffer(const GrowBuffer& o) { append(o.data_, o.size_); }
  GrowBuffer& operator=(const GrowBuffer& o) {
    if (this != &o) {
      release();
      append(o.data_, o.size_);
    }
    return *this;
  }

  T* data() { return data_; }
  const T* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

  void push_back(const T& v) {
    reserve(size_ + 1);
    data_[size_++] = v;
  }
  // Keeps the first n values (n at most size()).
  void truncate(size_t n) { size_ = n; }
  // Drops every value and gives the memory back.
  void clear() { release(); }

  // Makes room for n more values, left as they are, and returns where they start.
  T* extend(size_t n) {
    reserve(size_ + n);
    size_ += n;
    return data_ + size_ - n;
  }
  // Gives back the memory of the whole pages that hold only values before
  // the nth, which are not to be read again.
  void releaseBefore(size_t n) {
    const size_t bytes = n * sizeof(T) / kPage * kPage;
    if (bytes) madvise(data_, bytes, MADV_DONTNEED);
  }
  // Appends n values and returns where they start.
  T* append(const T* values, size_t n) {
    reserve(size_ + n);
    T* at = data_ + size_;
    if (n) std::memcpy(static_cast<void*>(at), values, n * sizeof(T));
    size_ += n;
    return at;
  }

 private:
  static constexpr size_t kPage = 4096;

  void reserve(size_t n) {
    if (n * sizeof(T) <= bytes_) return;
    size_t want = bytes_ ? bytes_ * 2 : kPage;
    while (want < n * sizeof(T)) want *= 2;
    void* p = data_ ? mremap(data_, bytes_, want, MREMAP_MAYMOVE)
                    : mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<T*>(p);
    bytes_ = want;
  }
  void release() {
    if (data_) munmap(data_, bytes_);
    data_ = nullptr;
    size_ = bytes_ = 0;
  }

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t bytes_ = 0;
};

}  // namespace dos
