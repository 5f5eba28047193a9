/*
 * Stores a compiled model as text and reads it back. WriteCompiledSimCode puts out a header line
 * and then the pin pairs, reals, shorts and code as blank-separated numbers. Reading takes two
 * calls in a fixed order: ParseCompiledHeader sets the counts and flags, and ReadCompiledSimCode
 * allocates the arrays by them and fills them in the order of writing. A change to the order or
 * the fields on one side has to be made on the other too.
 */
#include "SimCodeProgram.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "runtime/EngineHeap.h"
#include "runtime/NumberFormat.h"

namespace {

// A line is ended once it is longer than this, which keeps written lines well below the
// 255-character buffer of the reader.
constexpr std::size_t kLineBreakAfter = 75;

std::string Real(double value) {
  std::string text;
  FormatFloatG(text, value);
  return text;
}

// The numbers after a compiled header, read across lines; a line that begins
// with "#" (the next model) ends them as the end of the file does.
class TNumberStream {
public:
  explicit TNumberStream(std::FILE* file) : file_(file) {}
  // Gives the next token, reading further lines as needed. After the end of the numbers it keeps
  // returning false, because ended_ stops any further read.
  bool Next(std::string& token) {
    for (;;) {
      while (at_ < line_.size() && std::strchr(" \t\r\n", line_[at_])) ++at_;
      if (at_ < line_.size()) break;
      if (ended_ || !ReadLine()) return false;
    }
    const std::size_t start = at_;
    while (at_ < line_.size() && !std::strchr(" \t\r\n", line_[at_])) ++at_;
    token = line_.substr(start, at_ - start);
    return true;
  }

private:
  bool ReadLine() {
    char piece[255];
    // Remembered so that a header line can be handed back by seeking to its start.
    const long where = std::ftell(file_);
    if (!std::fgets(piece, sizeof piece, file_)) return ended_ = true, false;
    if (piece[0] == '#') {
      std::fseek(file_, where, SEEK_SET);  // leave the header to the library reader
      return ended_ = true, false;
    }
    line_ = piece;
    at_ = 0;
    return true;
  }
  std::FILE* file_;
  std::string line_;
  std::size_t at_ = 0;
  bool ended_ = false;
};

bool ReadInt(const std::string& token, int& value) {
  const char* first = token.data();
  const char* last = first + token.size();
  // from_chars does not accept a leading plus sign, so it is skipped first. The token must be used
  // up entirely: "12x" fails, and so does a number too large for int.
  if (first < last && *first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && ptr == last && first != last;
}

bool ReadSingle(const std::string& token, double& value) {
  const char* first = token.data();
  const char* last = first + token.size();
  if (first < last && *first == '+') ++first;
  double v = 0;
  auto [ptr, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || ptr != last || first == last) return false;
  // The value is rounded to single precision although it is kept in a double, so 0.1 is stored as
  // about 0.100000001.
  value = static_cast<float>(v);
  return true;
}

// Blank-separated fields of a header line.
bool NextField(std::string& text, std::string& token) {
  // Cuts the field off the front of text, so repeated calls walk along the header line.
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return text.clear(), false;
  const std::size_t end = text.find_first_of(" \t\r\n", start);
  token = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  text.erase(0, end == std::string::npos ? text.size() : end);
  return true;
}

template <class T>
T* AllocArray(int32_t count) {
  // A count of zero gives a null pointer, which the interpreter's range checks treat as an array
  // without elements.
  return count > 0 ? static_cast<T*>(EngineAlloc(sizeof(T) * static_cast<std::size_t>(count))) : nullptr;
}

bool ReadShort(const std::string& token, int16_t& value) {
  int v = 0;
  if (!ReadInt(token, v)) return false;
  // Keeps the low 16 bits, so 65535 is stored as -1.
  value = static_cast<int16_t>(v);
  return true;
}

}  // namespace

void AllocSimCodeArrays(TSimCodeProgram& program) {
  // One entry more than there are outputs. ReadCompiledSimCode sets them all to -1 and fills the
  // first n_out, so the last one remains -1.
  program.io_pairs = (program.flags & scfIoPairs) ? AllocArray<int16_t>(program.n_out + 1) : nullptr;
  program.code = AllocArray<int16_t>(program.code_len);
  program.shorts = AllocArray<int16_t>(program.n_shorts);
  program.reals = AllocArray<double>(program.n_reals);
}

// Also releases the two initial arrays, which AllocSimCodeArrays does not create.
void FreeSimCodeArrays(TSimCodeProgram& program) {
  EngineFreeAndNil(program.io_pairs);
  EngineFreeAndNil(program.code);
  EngineFreeAndNil(program.shorts);
  EngineFreeAndNil(program.reals);
  EngineFreeAndNil(program.initial_shorts);
  EngineFreeAndNil(program.initial_reals);
}

void WriteCompiledSimCode(std::FILE* file, const std::string& name, const TSimCodeProgram& p) {
  std::string text = "\n\n# ";
  text += name;
  text += " v";
  text += std::to_string(p.format);
  // The source's pin counts are written, and ParseCompiledHeader reads them back as n_in and
  // n_out.
  for (int32_t v :
       {p.src_in, p.src_out, p.n_reals, p.n_shorts, p.code_len, static_cast<int32_t>(p.flags), p.pwr_pin, p.gnd_pin}) {
    text += ' ';
    text += std::to_string(v);
  }
  for (double v : {p.vil, p.vih, p.supply_min, p.supply_max, p.vol_delta, p.voh_delta, p.min_swing}) {
    text += ' ';
    text += Real(v);
  }
  text += "\n";
  std::string line;
  auto put = [&](const std::string& number) {
    line += ' ';
    line += number;
    if (line.size() > kLineBreakAfter) {
      text += line + "\n";
      line.clear();
    }
  };
  // The pairs appear in the text only when the flag is set. The reader decides by the same flag,
  // so the two must agree or every later number would shift.
  if ((p.flags & scfIoPairs) && p.io_pairs)
    for (int32_t k = 0; k < p.src_out; ++k) put(std::to_string(p.io_pairs[k]));
  for (int32_t k = 0; k < p.n_reals; ++k) put(Real(p.reals[k]));
  for (int32_t k = 0; k < p.n_shorts; ++k) put(std::to_string(p.shorts[k]));
  for (int32_t k = 0; k < p.code_len; ++k) put(std::to_string(p.code[k]));
  text += line + "\n";
  std::fputs(text.c_str(), file);
}

bool ParseCompiledHeader(const std::string& fields, TSimCodeProgram& p) {
  std::string rest = fields, token;
  if (!NextField(rest, token)) return false;
  p.format = 0;
  // The format field is optional: a header that starts directly with a number is taken as format
  // 0.
  if (token[0] == 'v' || token[0] == 'V') {
    int format = 0;
    if (!ReadInt(token.substr(1), format) || (format != 0 && format != 1)) return false;
    p.format = format;
    if (!NextField(rest, token)) return false;
  }
  // The null entry marks the place of flags, which is a uint16_t and cannot be filled through an
  // int32_t pointer.
  int32_t* ints[] = {&p.n_in, &p.n_out, &p.n_reals, &p.n_shorts, &p.code_len, nullptr, &p.pwr_pin, &p.gnd_pin};
  for (std::size_t k = 0; k < std::size(ints); ++k) {
    // The first number is already in token from the format test above, so reading another field
    // for it would skip one.
    if (k > 0 && !NextField(rest, token)) return false;
    int v = 0;
    if (!ReadInt(token, v)) return false;
    if (ints[k]) *ints[k] = v;
    else p.flags = static_cast<uint16_t>(v);
  }
  for (double* d : {&p.vil, &p.vih, &p.supply_min, &p.supply_max, &p.vol_delta, &p.voh_delta, &p.min_swing}) {
    if (!NextField(rest, token) || !ReadSingle(token, *d)) return false;
  }
  // Counts no 16-bit operand could reach are a corrupt header, not an allocation.
  constexpr int32_t kMaxCount = 1 << 16;
  for (int32_t n : {p.n_in, p.n_out, p.n_reals, p.n_shorts, p.code_len})
    if (n < 0 || n > kMaxCount) return false;
  return true;
}

// Needs the counts and flags from ParseCompiledHeader. The result tells which section ran short or
// held a bad number: 100 pairs, 101 reals, 102 shorts, 103 code. After a failure the arrays stay
// allocated in the program.
int ReadCompiledSimCode(std::FILE* file, TSimCodeProgram& p) {
  AllocSimCodeArrays(p);
  TNumberStream numbers(file);
  std::string token;
  if (p.flags & scfIoPairs) {
    // An entry of -1 means that the output has no partner input, which DoLoad tests for.
    for (int32_t k = 0; k <= p.n_out; ++k) p.io_pairs[k] = -1;
    for (int32_t k = 0; k < p.n_out; ++k)
      if (!numbers.Next(token) || !ReadShort(token, p.io_pairs[k])) return 100;
  }
  for (int32_t k = 0; k < p.n_reals; ++k) {
    // compiled reals are read in single precision
    if (!numbers.Next(token) || !ReadSingle(token, p.reals[k])) return 101;
  }
  for (int32_t k = 0; k < p.n_shorts; ++k)
    if (!numbers.Next(token) || !ReadShort(token, p.shorts[k])) return 102;
  // The loop stops at code_len numbers, so anything between the last code word and the next header
  // is left unread.
  for (int32_t k = 0; k < p.code_len; ++k)
    if (!numbers.Next(token) || token[0] == ';' || !ReadShort(token, p.code[k])) return 103;
  return 0;
}
