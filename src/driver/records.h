// Records: a growable array of plain records for the hot paths of the source map and the
// report, where std::vector's append, with its reallocation in line, makes every caller save
// and restore registers around a call it hardly ever makes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

namespace fort2pli {

template <typename T>
class Records {
  static_assert(std::is_trivially_copyable_v<T>, "records are moved as bytes");

 public:
  Records() = default;
  Records(Records&& other) noexcept { swap(other); }
  Records& operator=(Records&& other) noexcept {
    Records gone(std::move(other));
    swap(gone);
    return *this;
  }
  void swap(Records& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  // Room for one more record: false when append_unchecked must wait for grow().
  bool full() const { return size_ == capacity_; }
  void append_unchecked(const T& record) { data_[size_++] = record; }
  void push_back(const T& record) {
    if (full()) grow();
    append_unchecked(record);
  }
  void grow();  // to twice the capacity, and at least 64 records
  void clear() { size_ = 0; }  // the memory is kept
  void truncate(std::size_t n) { size_ = n < size_ ? n : size_; }

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }
  const T& front() const { return data_[0]; }
  const T& back() const { return data_[size_ - 1]; }
  T* begin() { return data_.get(); }
  T* end() { return data_.get() + size_; }
  const T* begin() const { return data_.get(); }
  const T* end() const { return data_.get() + size_; }

 private:
  std::unique_ptr<T[]> data_;
  std::size_t size_ = 0, capacity_ = 0;
};

template <typename T>
[[gnu::noinline]] void Records<T>::grow() {
  std::size_t capacity = std::max<std::size_t>(64, 2 * capacity_);
  auto bigger = std::make_unique_for_overwrite<T[]>(capacity);
  if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_ * sizeof(T));
  data_ = std::move(bigger);
  capacity_ = capacity;
}

}  // namespace fort2pli
