#pragma once
// A file name inside a host parameter string. The items are joined by "|"
// and there is no escape, but "|" is a legal character of a file name here
// (unlike on the system's own platform). A name that holds one goes as the
// name of a descriptor of the open file, "/proc/self/fd/<n>", which the
// receiver in the same process turns back into the file's own name.
#include <string>

class TParameterFileName {
public:
  explicit TParameterFileName(const std::string& fileName);
  ~TParameterFileName();
  TParameterFileName(const TParameterFileName&) = delete;
  TParameterFileName& operator=(const TParameterFileName&) = delete;

  // The name to write into the parameter string; the file's own name when
  // it has no "|" or cannot be opened (the receiver then says it is missing).
  const std::string& Text() const { return text_; }

private:
  int descriptor_ = -1;
  std::string text_;
};

// The file's own name for a name read from a parameter string: a descriptor
// name of this process is resolved, any other name is answered as it is.
std::string ReceivedFileName(const std::string& text);
