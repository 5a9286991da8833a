// Chart: see Chart.h.
#include "platform/format/Chart.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/json/JsonReader.h"

namespace vt::format {

namespace {

// The whole text [first, last) as a double. The browser build's C++ library has no floating-point
// from_chars yet; there strtod reads a bounded copy (the game never changes the C locale).
bool DoubleFrom(const char* first, const char* last, double& out) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  auto r = std::from_chars(first, last, out);
  return r.ec == std::errc() && r.ptr == last;
#else
  char buf[64];
  std::size_t n = static_cast<std::size_t>(last - first);
  if (n == 0 || n >= sizeof buf) return false;
  std::memcpy(buf, first, n);
  buf[n] = '\0';
  char* end = nullptr;
  errno = 0;
  out = std::strtod(buf, &end);
  return end == buf + n && errno != ERANGE;
#endif
}

// A single pass over the chart text for the shape the tools write: a top-level object whose
// "ListNote" is an array of flat objects with numbers. It reads what the JSON reader would read
// and gives up on whatever would need the general reader's care: escapes and non-ASCII bytes in
// strings, nesting deeper than kMaxDepth, very long integers, numbers out of range, and any text
// that is not valid JSON.
class ChartScan {
 public:
  ChartScan(std::string_view text, Chart& out)
      : p_(text.data()), e_(text.data() + text.size()), out_(out) {}

  bool Run() {
    out_ = Chart();
    Ws();
    if (!Eat('{')) return false;
    bool haveList = false;  // "ListNote" seen and (the last one) is an array
    std::size_t count = 0;
    Ws();
    if (!Eat('}')) {
      for (;;) {
        std::string_view key;
        if (!Key(&key)) return false;
        if (key == "ListNote") {
          out_.entries.clear();
          haveList = Peek('[');
          if (haveList ? !List(count) : !Skip(1)) return false;
        } else if (key == "timesong" || key == "sizeball" || key == "bpm") {
          double d;
          std::int32_t i;
          if (!Field(&d, &i)) return false;
          if (key == "sizeball")
            out_.sizeball = i;
          else
            (key == "bpm" ? out_.bpm : out_.timesong) = d;
        } else if (key == "difficulty") {
          std::string_view text;
          out_.difficulty.clear();
          if (Peek('"') ? !String(&text) : !Skip(1)) return false;
          out_.difficulty.assign(text);
        } else if (!Skip(1)) {
          return false;
        }
        Ws();
        if (Eat(',')) continue;
        if (Eat('}')) break;
        return false;
      }
    }
    Ws();
    return p_ == e_ && haveList && count >= 2;
  }

 private:
  static constexpr int kMaxDepth = 64;

  bool Peek(char c) const { return p_ < e_ && *p_ == c; }
  bool Eat(char c) {
    if (!Peek(c)) return false;
    ++p_;
    return true;
  }
  void Ws() {
    while (p_ < e_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  static bool Digit(char c) { return c >= '0' && c <= '9'; }

  // An object member's name and its colon, with the blanks around them.
  bool Key(std::string_view* key) {
    Ws();
    if (!String(key)) return false;
    Ws();
    if (!Eat(':')) return false;
    Ws();
    return true;
  }
  // A string of printable ASCII without escapes.
  bool String(std::string_view* text) {
    if (!Eat('"')) return false;
    const char* s = p_;
    while (p_ < e_ && *p_ != '"') {
      const auto c = static_cast<unsigned char>(*p_);
      if (c < 0x20 || c >= 0x80 || c == '\\') return false;
      ++p_;
    }
    if (p_ == e_) return false;
    if (text) *text = std::string_view(s, static_cast<std::size_t>(p_ - s));
    ++p_;
    return true;
  }

  bool Literal(std::string_view word) {
    if (static_cast<std::size_t>(e_ - p_) < word.size() ||
        std::string_view(p_, word.size()) != word)
      return false;
    p_ += word.size();
    return true;
  }

  // A JSON number, as the reader keeps it: integers exactly, others as doubles.
  bool Number(double* asDouble, std::int64_t* asInt, bool* isInt) {
    const char* s = p_;
    Eat('-');
    if (Eat('0')) {
    } else if (p_ < e_ && *p_ >= '1' && *p_ <= '9') {
      while (p_ < e_ && Digit(*p_)) ++p_;
    } else {
      return false;
    }
    bool integral = true;
    if (Eat('.')) {
      integral = false;
      if (!(p_ < e_ && Digit(*p_))) return false;
      while (p_ < e_ && Digit(*p_)) ++p_;
    }
    if (p_ < e_ && (*p_ == 'e' || *p_ == 'E')) {
      integral = false;
      ++p_;
      if (!Eat('+')) Eat('-');
      if (!(p_ < e_ && Digit(*p_))) return false;
      while (p_ < e_ && Digit(*p_)) ++p_;
    }
    *isInt = integral;
    if (integral) {
      if (p_ - s > 16) return false;  // beyond what a double holds exactly: leave it to the reader
      auto r = std::from_chars(s, p_, *asInt);
      if (r.ec != std::errc() || r.ptr != p_) return false;
      *asDouble = static_cast<double>(*asInt);
    } else {
      if (!DoubleFrom(s, p_, *asDouble) || !std::isfinite(*asDouble)) return false;
    }
    return true;
  }

  // Any value, checked and passed over.
  bool Skip(int depth) {
    if (depth > kMaxDepth || p_ == e_) return false;
    switch (*p_) {
      case '"':
        return String(nullptr);
      case 't':
        return Literal("true");
      case 'f':
        return Literal("false");
      case 'n':
        return Literal("null");
      case '[': {
        ++p_;
        Ws();
        if (Eat(']')) return true;
        for (;;) {
          Ws();
          if (!Skip(depth + 1)) return false;
          Ws();
          if (Eat(',')) continue;
          return Eat(']');
        }
      }
      case '{': {
        ++p_;
        Ws();
        if (Eat('}')) return true;
        for (;;) {
          Ws();
          if (!String(nullptr)) return false;
          Ws();
          if (!Eat(':')) return false;
          Ws();
          if (!Skip(depth + 1)) return false;
          Ws();
          if (Eat(',')) continue;
          return Eat('}');
        }
      }
      default: {
        double d;
        std::int64_t i;
        bool isInt;
        return Number(&d, &i, &isInt);
      }
    }
  }

  // The value of a key: a number read as the reader would, anything else as 0.
  bool Field(double* asDouble, std::int32_t* asInt) {
    *asDouble = 0.0;
    *asInt = 0;
    if (p_ < e_ && (*p_ == '-' || Digit(*p_))) {
      std::int64_t i = 0;
      bool isInt = false;
      if (!Number(asDouble, &i, &isInt)) return false;
      *asInt = isInt ? static_cast<std::int32_t>(
                           std::clamp<std::int64_t>(i, std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max()))
                     : TruncInt32(*asDouble);
      return true;
    }
    return Skip(2);
  }

  static std::int32_t TruncInt32(double v) {
    const double t = std::trunc(v);
    if (t >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
      return std::numeric_limits<std::int32_t>::max();
    if (t <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
      return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(t);
  }

  bool Entry() {
    ChartEntry entry;
    if (Peek('{')) {
      ++p_;
      Ws();
      if (!Eat('}')) {
        for (;;) {
          std::string_view key;
          if (!Key(&key)) return false;
          double d;
          std::int32_t i;
          if (key == "type") {
            if (!Field(&d, &i)) return false;
            entry.type = i;
          } else if (key == "ypos") {
            if (!Field(&d, &i)) return false;
            entry.ypos = d;
          } else if (key == "typeothermap") {
            if (!Field(&d, &i)) return false;
            entry.typeothermap = i;
          } else if (!Skip(2)) {
            return false;
          }
          Ws();
          if (Eat(',')) continue;
          if (Eat('}')) break;
          return false;
        }
      }
    } else if (!Skip(2)) {
      return false;
    }
    out_.entries.push_back(entry);
    return true;
  }

  bool List(std::size_t& count) {
    count = 0;
    ++p_;  // '['
    Ws();
    if (Eat(']')) return true;
    for (;;) {
      Ws();
      // Element 0 is a placeholder in every chart and is never read.
      if (!(count == 0 ? Skip(1) : Entry())) return false;
      ++count;
      Ws();
      if (Eat(',')) continue;
      return Eat(']');
    }
  }

  const char* p_;
  const char* e_;
  Chart& out_;
};

std::string FormatNumber(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  // Trim trailing zeros so whole values read as integers ("12" not "12.00").
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

}  // namespace

double Chart::RunTime() const {
  if (entries.empty()) return 0;
  return entries.back().ypos / kUnitsPerSecond;
}

std::string Chart::ToJson() const {
  std::string out = "{\n";
  out += "\"timesong\": " + FormatNumber(timesong, 3) + ",\n";
  out += "\"sizeball\": " + std::to_string(sizeball) + ",\n";
  out += "\"bpm\": " + FormatNumber(bpm, 2) + ",\n";
  out += "\"difficulty\": \"" + difficulty + "\",\n";
  out += "\"ListNote\": [\n";
  out += "{\"type\": 0, \"ypos\": 0, \"typeothermap\": 0}";
  for (const ChartEntry& e : entries) {
    out += ",\n{\"type\": " + std::to_string(e.type) + ", \"ypos\": " + FormatNumber(e.ypos, 2) +
           ", \"typeothermap\": " + std::to_string(e.typeothermap) + "}";
  }
  out += "\n]\n}\n";
  return out;
}

bool Chart::Scan(std::string_view text) {
  if (ChartScan(text, *this).Run()) return true;
  *this = Chart();
  return false;
}

bool Chart::ParseJson(std::string_view text, std::string& error) {
  *this = Chart();
  JsonParseResult parsed = JsonReader::Parse(text);
  if (!parsed.ok) {
    error = "chart is not valid JSON: " + parsed.error;
    return false;
  }
  JsonValue list = parsed.root.Member("ListNote");
  if (!list.IsArray()) {
    error = "chart has no \"ListNote\" array";
    return false;
  }
  const std::size_t count = list.Size();
  if (count < 2) {
    error = "chart has no entry after element 0 of \"ListNote\"";
    return false;
  }
  entries.reserve(count - 1);
  // Element 0 is a placeholder in every chart and is never read.
  for (std::size_t k = 1; k < count; ++k) {
    JsonValue e = list.Element(k);
    entries.push_back(
        {e.Member("type").AsInt(), e.Member("ypos").AsDouble(), e.Member("typeothermap").AsInt()});
  }
  timesong = parsed.root.Member("timesong").AsDouble();
  sizeball = parsed.root.Member("sizeball").AsInt();
  bpm = parsed.root.Member("bpm").AsDouble();
  difficulty = parsed.root.Member("difficulty").AsText();
  return true;
}

bool Chart::Parse(std::string_view text, std::string& error) {
  if (Scan(text)) return true;
  return ParseJson(text, error);
}

std::vector<int> Chart::StarIndices(int n) { return {n / 3 - 1, 2 * (n / 3) - 1, n - 1}; }

}  // namespace vt::format
