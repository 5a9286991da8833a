#include "run/SpawnNode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "audio/MusicManager.h"
#include "boot/Loader.h"
#include "content/AssetBundler.h"
#include "content/DataManager.h"
#include "platform/device/Log.h"
#include "platform/json/JsonReader.h"
#include "platform/physics/PhysicsSystem.h"
#include "run/GamePlayManager.h"
#include "run/InfoNode.h"
#include "run/LoopMapOther.h"
#include "run/PlayerController.h"

using namespace vt;

namespace {

// A single pass over the chart text for the shape the tools write: a top-level object whose
// "ListNote" is an array of flat objects with numbers. It reads what the JSON reader would read
// (missing or non-numeric values as 0, integers truncated from fractions, the last of repeated
// keys) and gives up on whatever would need the general reader's care: escapes and non-ASCII
// bytes in strings, nesting deeper than kMaxDepth, very long integers, numbers out of range, and
// any text that is not valid JSON.
class ChartScan {
 public:
  ChartScan(std::string_view text, float sizeball, std::vector<InfoDataNode>& out)
      : p_(text.data()), e_(text.data() + text.size()), sizeball_(sizeball), out_(out) {}

  bool Run() {
    out_.clear();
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
          out_.clear();
          haveList = Peek('[');
          if (haveList ? !List(count) : !Skip(1)) return false;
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

  // A string of printable ASCII without escapes.
  // An object member's name and its colon, with the blanks around them.
  bool Key(std::string_view* key) {
    Ws();
    if (!String(key)) return false;
    Ws();
    if (!Eat(':')) return false;
    Ws();
    return true;
  }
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
      auto r = std::from_chars(s, p_, *asDouble);
      if (r.ec != std::errc() || r.ptr != p_ || !std::isfinite(*asDouble)) return false;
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

  // The value of an entry's key: a number read as the reader would, anything else as 0.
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
    std::int32_t type = 0, m = 0;
    double y = 0.0;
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
            type = i;
          } else if (key == "ypos") {
            if (!Field(&d, &i)) return false;
            y = d;
          } else if (key == "typeothermap") {
            if (!Field(&d, &i)) return false;
            m = i;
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
    out_.emplace_back(type, sizeball_ * static_cast<float>(y), m == 1);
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
  float sizeball_;
  std::vector<InfoDataNode>& out_;
};

}  // namespace

bool SpawnNode::ScanChart(std::string_view strData, float sizeball,
                          std::vector<InfoDataNode>& out) {
  if (ChartScan(strData, sizeball, out).Run()) return true;
  out.clear();
  return false;
}

bool SpawnNode::ReadChart(std::string_view strData, float sizeball, std::vector<InfoDataNode>& out,
                          std::string& error) {
  if (ScanChart(strData, sizeball, out)) return true;
  return ReadChartJson(strData, sizeball, out, error);
}

bool SpawnNode::ReadChartJson(std::string_view strData, float sizeball,
                              std::vector<InfoDataNode>& out, std::string& error) {
  out.clear();
  JsonParseResult parsed = JsonReader::Parse(strData);
  if (!parsed.ok) {
    error = "chart is not JSON: " + parsed.error;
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
  out.reserve(count - 1);
  // Element 0 is a placeholder in every chart and is never read.
  for (std::size_t k = 1; k < count; ++k) {
    JsonValue e = list.Element(k);
    const std::int32_t type = e.Member("type").AsInt();
    const float y = e.Member("ypos").AsFloat();
    const std::int32_t m = e.Member("typeothermap").AsInt();
    const float z = sizeball * y;  // single precision, as the rows were authored
    out.emplace_back(type, z, m == 1);
  }
  return true;
}

std::string_view SpawnNode::ChartText() {
  return AssetBundler::instance ? std::string_view(AssetBundler::instance->strData)
                                : std::string_view();
}

void SpawnNode::SpawnLevel() {
  gameObject->SetActive(true);
  ResetLoopMap();
  idLevel = GamePlayManager::instance ? GamePlayManager::instance->idLevel : 0;
  KillRun();
  if (Finish) Finish->SetActive(false);
  if (BoxStar) BoxStar->SetActive(false);
  ParkStarLine();
  transform().SetLocalZ(0.f);
  PhysicsSystem::ResetSweeps(*gameObject);
  isLoadDone = false;
  if (isNodePool) {
    timeSpawnLevel(idLevel, ChartText());
  } else {
    SpawnPool();
  }
}

void SpawnNode::SpawnPool() {
  lstInfoNodePool.clear();
  lstInfoNodePool.reserve(numNodePool);
  for (int i = 0; i < numNodePool; ++i) {
    GameObject* node =
        NodePrefabs ? gameObject->engine().Instantiate(NodePrefabs, nullptr) : nullptr;
    InfoNode* info = node ? node->GetComponent<InfoNode>() : nullptr;
    if (!info) {
      // Without a template that carries an InfoNode there is nothing to fill; every later
      // step checks the pool's size, so the level simply shows no rows.
      Log::Error("SpawnNode: the node template makes no object with an InfoNode");
      if (node) gameObject->engine().DestroyImmediate(node);
      break;
    }
    node->transform.SetParent(&transform(), true);
    node->transform.localScale = Vec3(1.f);
    node->name = std::to_string(i);
    lstInfoNodePool.push_back(info);
    node->SetActive(false);
  }
  timeSpawnLevel(idLevel, ChartText());
  isNodePool = true;
}

bool SpawnNode::timeSpawnLevel(int level, std::string_view strData) {
  float sizeball = 0.f;
  float timesong = 0.f;
  const auto& levels = DataManager::listLevels;
  if (level >= 0 && static_cast<std::size_t>(level) < levels.size()) {
    sizeball = levels[level].sizeball;
    timesong = levels[level].timesong;
  } else {
    Log::Error("SpawnNode: level " + std::to_string(level) + " is not in the catalog");
  }

  std::string error;
  bool ok = false;
  // The level check already scanned this very chart (at unit ball size): take its rows.
  if (const std::vector<InfoDataNode>* rows =
          AssetBundler::instance ? AssetBundler::instance->RowsFor(strData) : nullptr) {
    lstDataNode.clear();
    lstDataNode.reserve(rows->size());
    for (const InfoDataNode& r : *rows)
      lstDataNode.emplace_back(r.type, sizeball * r.zpos, r.isTubeLight);
    ok = true;
  } else {
    ok = ReadChart(strData, sizeball, lstDataNode, error);
  }
  if (ok && !(timesong > 0.f)) {
    ok = false;
    error = "catalog gives level " + std::to_string(level) + " no song length";
  }
  if (!ok) {
    // A chart that cannot give a run length must not start a run: nothing is shown, the flag
    // stays clear and the loader takes its error path.
    Log::Error("SpawnNode: level " + std::to_string(level) + ": " + error);
    lstDataNode.clear();
    for (InfoNode* node : lstInfoNodePool) node->gameObject->SetActive(false);
    idNodeShowed = 0;
    iTotalNode = 0;
    if (GamePlayManager::instance) GamePlayManager::instance->numTotalNode = 0;
    timeSong = 0.f;
    if (Loader::instance) Loader::instance->DownloadError();
    return false;
  }

  const int n = static_cast<int>(lstDataNode.size());
  const int slots = static_cast<int>(lstInfoNodePool.size());
  for (int k = 0; k < n; ++k) {
    const InfoDataNode& d = lstDataNode[k];
    if (k < numNodePool && k < slots) {
      lstInfoNodePool[k]->gameObject->SetActive(true);
      lstInfoNodePool[k]->SetDataNode(d.zpos, d.type, d.isTubeLight);
    }
    if (d.type == 1) PlaceBackground(d.zpos);
  }
  // Slots beyond a short chart would otherwise keep the previous level's rows on the track.
  for (int j = n; j < slots; ++j) lstInfoNodePool[j]->gameObject->SetActive(false);

  idNodeShowed = numNodePool;
  iTotalNode = n;
  if (GamePlayManager::instance) GamePlayManager::instance->numTotalNode = n;
  timeSong = timesong;
  isLoadDone = true;
  return true;
}

void SpawnNode::PlaceBackground(float z) {
  if (PolygonBG) {
    Vec3& s = PolygonBG->transform.localScale;
    s = Vec3(s.x, s.y, z / 20.f + 0.25f);
  }
  if (SpaceBG) SpaceBG->transform.localPosition = Vec3(0.f, 0.f, z - 200.f + 5.f);
  if (LoopOtherLight) LoopOtherLight->transform.SetLocalZ(z);
  if (LoopOtherQuad) LoopOtherQuad->transform.SetLocalZ(z);
}

void SpawnNode::StartNodeRun() {
  if (lstDataNode.empty() || !(timeSong > 0.f)) {
    Log::Error("SpawnNode: StartNodeRun without a chart; the track does not move");
    return;
  }
  KillRun();
  if (MusicManager::instance) MusicManager::instance->PlayMusic();
  const float endZ = -lstDataNode.back().zpos;
  sqNode = Sequence::Create();
  sqNode.Append(DOLocalMoveZ(transform(), endZ, timeSong).SetEase(Ease::Linear));
  sqNode.OnComplete([] {
    if (PlayerController::instance) PlayerController::instance->CarWin();
  });
}

void SpawnNode::StopNodeMove() {
  if (sqNode.IsActive()) sqNode.Pause();
  if (MusicManager::instance) MusicManager::instance->PauseMusic(true);
}

void SpawnNode::SetupContinues() {
  for (InfoNode* node : lstInfoNodePool) node->NodeContinues();
}

void SpawnNode::StartContinues() {
  if (sqNode.IsActive()) sqNode.Play();
  if (MusicManager::instance) MusicManager::instance->PauseMusic(false);
}

void SpawnNode::ContinuesNodeRun() { StartContinues(); }

void SpawnNode::SpawnNext(InfoNode* iNode) {
  const int k = idNodeShowed;
  const int n = iTotalNode;
  if (k >= n || !iNode) return;
  const InfoDataNode& d = lstDataNode[k];
  int code = d.type;
  if (k + 1 == n / 3 || k + 1 == 2 * (n / 3) || k + 1 == n) {
    if (StarLine) {
      StarLine->SetActive(true);
      StarLine->transform.SetLocalZ(d.zpos);
      PhysicsSystem::ResetSweeps(*StarLine);
    }
    if (BoxStar) BoxStar->SetActive(true);
    code = 999;
  }
  if (k == n - 1) {
    if (Finish) {
      Finish->SetActive(true);
      Finish->transform.SetLocalZ(d.zpos + 50.f);
      PhysicsSystem::ResetSweeps(*Finish);
    }
  } else {
    iNode->SetDataNode(d.zpos, code, d.isTubeLight);
  }
  idNodeShowed = k + 1;
}

void SpawnNode::SetReplay() {
  ResetLoopMap();
  KillRun();
  ParkStarLine();
  transform().SetLocalZ(0.f);
  PhysicsSystem::ResetSweeps(*gameObject);
  const int slots = static_cast<int>(lstInfoNodePool.size());
  const int n = static_cast<int>(lstDataNode.size());
  for (int j = 0; j < numNodePool && j < slots && j < n; ++j) {
    const InfoDataNode& d = lstDataNode[j];
    lstInfoNodePool[j]->gameObject->SetActive(true);
    lstInfoNodePool[j]->SetDataNode(d.zpos, d.type, d.isTubeLight);
  }
  idNodeShowed = numNodePool;
}

void SpawnNode::ResetLoopMap() {
  for (LoopMapOther* loop : lstLoopMap)
    if (loop) loop->ResetLoopMap();
}

void SpawnNode::KillRun() {
  // A running movement is killed without its completion call; a paused one (left by a
  // collision) is dropped the same way and never resumes.
  if (sqNode.IsActive()) sqNode.Kill();
  sqNode = {};
}

void SpawnNode::ParkStarLine() {
  if (StarLine) StarLine->SetActive(false);
}
