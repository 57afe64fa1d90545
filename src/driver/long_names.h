// Names longer than the 8 bytes a name table keys on, for FORTRAN 77, whose names run to 31
// characters and more: each long name of a unit gets a key of its own that no name has (its
// first byte is 0x01), and the key leads back to the name. The FORTRAN IV rules keep their
// tables' rule, under which a longer name is never found.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fort2pli {

class LongNames {
 public:
  static constexpr std::size_t kShort = 8;  // a name this long or shorter is its own key
  static constexpr char kMark = '\x01';
  static constexpr std::uint32_t kNoName = 0xFFFFFFFF;

  // A key: a short name, or the mark and a long name's number.
  struct Key {
    char bytes[kShort];
    std::size_t size = 0;
    std::string_view view() const { return {bytes, size}; }
  };

  // The key of `name`: the name itself when it is short, else the long name's key, made when
  // `make` is set (empty when it is not and the name has none yet).
  Key key(std::string_view name, bool make) {
    if (name.size() > kShort && make && !ids_.count(std::string(name))) {
      ids_.emplace(std::string(name), static_cast<std::uint32_t>(names_.size()));
      names_.emplace_back(name);
    }
    return static_cast<const LongNames&>(*this).key(name);
  }
  Key key(std::string_view name) const {
    Key k;
    if (name.size() <= kShort) {
      std::memcpy(k.bytes, name.data(), name.size());
      k.size = name.size();
      return k;
    }
    auto found = ids_.find(std::string(name));
    std::uint32_t id = found == ids_.end() ? kNoName : found->second;  // kNoName: found nowhere
    k.bytes[0] = kMark;
    std::memset(k.bytes + 1, 0, kShort - 1);
    std::memcpy(k.bytes + 1, &id, sizeof id);
    k.size = kShort;
    return k;
  }
  // The name a key stands for.
  std::string_view name(std::string_view key) const {
    if (key.size() != kShort || key[0] != kMark) return key;
    std::uint32_t id;
    std::memcpy(&id, key.data() + 1, sizeof id);
    return id < names_.size() ? std::string_view(names_[id]) : key;
  }
  void clear() {
    ids_.clear();
    names_.clear();
  }

 private:
  std::unordered_map<std::string, std::uint32_t> ids_;
  std::vector<std::string> names_;
};

}  // namespace fort2pli
