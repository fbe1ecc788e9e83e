// An owned UTF-16 text: the control message's path, the features object's device name.
#pragma once

#include <string>

class StreamsPath {
 public:
  StreamsPath() = default;
  explicit StreamsPath(const char16_t* text) { Assign(text); }
  StreamsPath(const StreamsPath&) = default;
  StreamsPath& operator=(const StreamsPath&) = default;
  virtual ~StreamsPath() = default;

  // Takes a copy of the text; null assigns the empty text.
  void Assign(const char16_t* text) { text_ = text != nullptr ? text : u""; }
  // Assigns the empty text.
  bool Clear() {
    text_.clear();
    return true;
  }

  const char16_t* Text() const { return text_.c_str(); }
  std::size_t Length() const { return text_.size(); }
  bool IsEmpty() const { return text_.empty(); }
  bool operator==(const StreamsPath& other) const { return text_ == other.text_; }

 private:
  std::u16string text_;
};
