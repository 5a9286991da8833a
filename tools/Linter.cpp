// Linter: see Linter.h.
#include "tools/Linter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>

#include "platform/analysis/LaneModel.h"
#include "platform/format/AudioFile.h"
#include "platform/format/Catalog.h"
#include "platform/format/Chart.h"
#include "platform/format/LevelFile.h"
#include "platform/json/JsonReader.h"
#include "tools/FileUtil.h"

namespace vt::tools {

namespace {
// Checks charts, catalogs, level files and whole folders, and gathers the findings in issues by
// way of Add. LintDirectory sends a folder's files to the matching check, and
// LintCatalogWithContent ties catalog entries to the charts read by LintChart and LintLevelFile. A
// chart or catalog text first passes WholeNumbersFit, then the game's own reader, then stricter
// checks on the JSON. ChartFacts carry a chart's length and validity back to the catalog check.
// linted_ keeps them per level file, so a result depends on what the same Linter has already seen.
constexpr int kStarEntries = 63;

using format::AudioData;
using format::AudioFile;
using format::Catalog;
using format::CatalogEntry;
using format::Chart;
using format::LevelFile;

// The bounds sit one step outside the int range so that a number passes when its whole part fits:
// 2147483647.9 does, 2147483648 does not. NaN fails both comparisons.
bool FitsInt(double v) { return v > -2147483649.0 && v < 2147483648.0; }

// Also accepts a whole number that is written with a fraction: 3.0 equals its floor, 3.5 does not.
bool IsInteger(const JsonValue& v) {
  if (v.IsInteger()) return true;
  return v.IsNumber() && std::floor(v.AsDouble()) == v.AsDouble();
}

// Why the game's reader refused a text, as a lint rule: the JSON itself, the top-level shape or
// the array the game needs.
void Refusal(const JsonParseResult& parsed, const char* shape, const char* array, std::string& rule,
             std::string& message) {
  if (!parsed.ok) {
    rule = "json";
    message = "not valid JSON: " + parsed.error;
  } else if (!parsed.root.IsObject()) {
    rule = "json";
    message = std::string("the ") + shape + " has to be a JSON object";
  } else {
    // The text is valid JSON and an object by now, which leaves the array as the reason; its name
    // picks the rule.
    rule = std::string(array) == "ListNote" ? "listnote-missing" : "level-missing";
    message = std::string("no \"") + array + "\" array";
  }
}

// "datalevel_12" -> 12; -1 when the name has another form.
int IdFromName(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  std::string digits = name.substr(prefix.size());
  // Cuts at the first dot, so "level_3.json" and "level_3.json.bak" both leave "3".
  size_t dot = digits.find('.');
  if (dot != std::string::npos) digits = digits.substr(0, dot);
  // At most six digits keeps the value at 999999 or less, so std::stoi below cannot overflow and
  // throw.
  if (digits.empty() || digits.size() > 6) return -1;
  for (char c : digits)
    if (c < '0' || c > '9') return -1;
  // Refuses "level_07" while "level_0" passes, so that an id has a single spelling.
  if (digits.size() > 1 && digits[0] == '0') return -1;
  return std::stoi(digits);
}
}  // namespace

// Gives lines such as "catalog.json: Level: warning [no-entries] ..."; an empty where is left out
// together with its colon.
std::string LintIssue::ToString() const {
  std::string s = file;
  if (!where.empty()) s += ": " + where;
  s += ": " + std::string(warning ? "warning" : "error") + " [" + rule + "] " + message;
  return s;
}

void Linter::Add(const std::string& file, const std::string& where, const std::string& rule,
                 const std::string& msg, bool warning) {
  LintIssue i;
  i.file = file;
  i.where = where;
  i.rule = rule;
  i.message = msg;
  i.warning = warning;
  issues.push_back(i);
}

int Linter::Errors() const {
  return int(
      std::count_if(issues.begin(), issues.end(), [](const LintIssue& i) { return !i.warning; }));
}

int Linter::Warnings() const { return int(issues.size()) - Errors(); }

// Stops at the first number that does not fit, and the callers then give up on the text before the
// game's reader sees it. Missing and non-numeric values pass, because this looks at the range
// alone.
bool Linter::WholeNumbersFit(const std::string& text, bool catalog, std::string& error) {
  JsonParseResult parsed = JsonReader::Parse(text);
  if (!parsed.ok) return true;  // not JSON at all: the readers say so themselves
  auto fits = [&](const JsonValue& v, const std::string& where, const char* key) {
    if (!v.IsNumber() || FitsInt(v.AsDouble())) return true;
    error = where + "\"" + key + "\" " + v.Dump() + " is out of range";
    return false;
  };
  const char* list = catalog ? "Level" : "ListNote";
  JsonValue entries = parsed.root.Member(list);
  // Counts over the raw array, so a chart's placeholder at element 0 is examined as well.
  for (std::size_t k = 0; k < entries.Size(); ++k) {
    JsonValue e = entries.Element(k);
    std::string where = std::string(list) + "[" + std::to_string(k) + "]: ";
    if (catalog) {
      for (const char* key : {"id", "status", "sizeball"})
        if (!fits(e.Member(key), where, key)) return false;
    } else {
      for (const char* key : {"type", "typeothermap"})
        if (!fits(e.Member(key), where, key)) return false;
    }
  }
  // A chart has its sizeball at the top level; a catalog has one per entry, which the loop has
  // already covered.
  return catalog || fits(parsed.root.Member("sizeball"), "", "sizeball");
}

// file is just the label for the issues; the text comes from the caller. facts is reset first and
// filled at the very end, so an early return leaves the caller with the defaults.
void Linter::LintChart(const std::string& file, const std::string& text, ChartFacts* facts) {
  if (facts) *facts = ChartFacts();
  if (std::string bad; !WholeNumbersFit(text, false, bad)) {
    Add(file, "ListNote", "entry-field", bad);
    return;
  }
  // First the game's own reader: what it refuses, no run can use.
  Chart chart;
  std::string why;
  JsonParseResult parsed = JsonReader::Parse(text);
  if (!chart.Parse(text, why)) {
    // If the JSON is valid and the array is there, yet the reader refused the chart, the refusal
    // is reported as an array without usable entries.
    JsonValue list = parsed.root.Member("ListNote");
    if (parsed.ok && list.IsArray()) {
      Add(file, "ListNote", "no-entries",
          "the array holds no entry after the placeholder at element 0, so the run has no length");
    } else {
      std::string rule, message;
      Refusal(parsed, "chart", "ListNote", rule, message);
      Add(file, "", rule, message);
    }
    return;
  }
  if (!parsed.ok) {  // the quick pass and the JSON reader always agree; this is a guard
    Add(file, "", "json", "not valid JSON: " + parsed.error);
    return;
  }
  // Then the strict checks on what the game read, with the JSON text for the fields' forms.
  JsonValue list = parsed.root.Member("ListNote");
  // issues may already hold errors from other files, so the count is kept to tell this chart's
  // errors apart.
  int errorsBefore = Errors();
  // -1 means that no valid ypos has been met yet, which spares the first entry the order check.
  double prevY = -1;
  int typeOne = 0, n = int(chart.entries.size());
  // Entries skipped below for broken fields keep 0 in both lists.
  std::vector<int> types(size_t(n), 0);
  std::vector<double> ys(size_t(n), 0);
  // Element 0 of ListNote is the placeholder, which chart.entries leaves out. ListNote[1] is
  // therefore chart.entries[0], and k runs up to the size itself.
  for (size_t k = 1; k <= chart.entries.size(); ++k) {
    JsonValue e = list.Element(k);
    std::string where = "ListNote[" + std::to_string(k) + "]";
    if (!e.IsObject()) {
      Add(file, where, "entry-object", "the entry is not an object");
      continue;
    }
    bool fieldsOk = true;
    for (const char* key : {"type", "ypos", "typeothermap"}) {
      JsonValue v = e.Member(key);
      if (v.IsMissing()) {
        Add(file, where, "entry-field", std::string("\"") + key + "\" is missing");
        fieldsOk = false;
      } else if (!v.IsNumber() || (std::string(key) != "ypos" && !IsInteger(v))) {
        Add(file, where, "entry-field",
            std::string("\"") + key + "\" has to be " +
                (std::string(key) == "ypos" ? "a number" : "an integer"));
        fieldsOk = false;
      }
    }
    // Each broken field has its own issue by now; the checks below would judge values that the
    // text does not properly hold.
    if (!fieldsOk) continue;
    const format::ChartEntry& entry = chart.entries[k - 1];
    int type = entry.type;
    double y = entry.ypos;
    int light = entry.typeothermap;
    types[k - 1] = type;
    ys[k - 1] = y;
    if (!LaneModel::IsKnown(type)) {
      Add(file, where, "type-unknown",
          "type " + std::to_string(type) +
              " is not a row type (the game would build an empty row)");
    } else if (LaneModel::HasObstacle(type) && !LaneModel::HasFreeLane(type)) {
      Add(file, where, "free-lane",
          "the obstacle row of type " + std::to_string(type) + " leaves no lane free");
    }
    if (!std::isfinite(y) || y < 0) {
      Add(file, where, "ypos-negative", "\"ypos\" has to be 0 or more");
    } else if (prevY >= 0 && y <= prevY) {
      Add(file, where, "ypos-order",
          "entry out of order: ypos " + std::to_string(y) + " is not beyond the previous entry's " +
              std::to_string(prevY) +
              " (rows must grow with time and the last must be the farthest)");
    }
    // Keeps the farthest position so far, so one stray entry does not lower the bar: with 10, 30,
    // 20, 25 both 20 and 25 are reported against 30.
    if (std::isfinite(y) && y >= 0) prevY = std::max(prevY, y);
    if (light != 0 && light != 1)
      Add(file, where, "typeothermap",
          "\"typeothermap\" is " + std::to_string(light) + "; only 1 lights the tube", true);
    if (type == 1) ++typeOne;
  }
  // Two obstacle rows almost on top of each other act as one; they must share an open lane.
  for (int k = 1; k < n; ++k) {
    int a = types[size_t(k - 1)], b = types[size_t(k)];
    if (!LaneModel::HasObstacle(a) || !LaneModel::HasObstacle(b)) continue;
    // A distance of exactly 1.5 still counts as close: rows at 40 and 41.5 are compared, rows at
    // 40 and 41.6 are not.
    if (ys[size_t(k)] - ys[size_t(k - 1)] > 1.5) continue;
    std::array<bool, 5> fa = LaneModel::FreeSlots(a), fb = LaneModel::FreeSlots(b);
    bool shared = false;
    // One slot that is free in both rows is enough.
    for (int s = 0; s < 5; ++s) shared = shared || (fa[size_t(s)] && fb[size_t(s)]);
    // types[k] belongs to ListNote[k + 1], again because of the placeholder.
    if (!shared)
      Add(file, "ListNote[" + std::to_string(k + 1) + "]", "free-lane",
          "this obstacle row and the one just before it leave no common lane free");
  }
  if (n < kStarEntries)
    Add(file, "ListNote", "star-count",
        std::to_string(n) + " entries; at least " + std::to_string(kStarEntries) +
            " are needed for all three star lines",
        true);
  if (typeOne == 0)
    Add(file, "ListNote", "pane-missing", "no type-1 pane: the camera shake never turns on", true);
  std::vector<int> stars = Chart::StarIndices(n);
  for (int s = 0; s < 2; ++s) {
    int idx = stars[size_t(s)];
    // idx counts within chart.entries, so the issue names element idx + 1. The test against n
    // comes before the lookups and protects them in a short chart.
    if (idx >= 20 && idx < n && (types[size_t(idx)] == 1 || types[size_t(idx)] == 0))
      Add(file, "ListNote[" + std::to_string(idx + 1) + "]", "pane-on-star",
          "a star line replaces this pane, so the player never meets it", true);
  }
  JsonValue ts = parsed.root.Member("timesong");
  if (ts.IsNumber() && prevY > 0) {
    // Turns the farthest ypos into seconds. The comparison is skipped when the text has no numeric
    // timesong or no entry lies beyond 0.
    double expect = prevY / Chart::kUnitsPerSecond;
    if (std::fabs(chart.timesong - expect) > 0.01)
      Add(file, "timesong", "timesong-chart",
          "the chart's \"timesong\" " + std::to_string(chart.timesong) +
              " does not match its last entry (" + std::to_string(expect) + " s)",
          true);
  }
  if (facts) {
    // Warnings do not count. With 3 errors from earlier files and still 3 here, the chart is
    // valid.
    facts->valid = Errors() == errorsBefore;
    facts->entries = n;
    facts->lastYpos = prevY;
    facts->timesong = chart.timesong;
    facts->sizeball = chart.sizeball;
  }
}

// Looks at the catalog text alone; whether the level files exist and agree with it is up to
// LintCatalogWithContent.
void Linter::LintCatalog(const std::string& file, const std::string& text) {
  if (std::string bad; !WholeNumbersFit(text, true, bad)) {
    Add(file, "Level", "entry-field", bad);
    return;
  }
  // First the game's own reader, then the strict checks on the text it read.
  Catalog catalog;
  std::string why;
  JsonParseResult parsed = JsonReader::Parse(text);
  if (!catalog.Parse(text, why) || !parsed.ok) {
    std::string rule, message;
    Refusal(parsed, "catalog", "Level", rule, message);
    Add(file, "", rule, message);
    return;
  }
  JsonValue list = parsed.root.Member("Level");
  if (list.Size() == 0)
    Add(file, "Level", "no-entries", "the catalog lists no songs; the menu would be empty", true);
  // Maps an id to the position that used it first; a later duplicate is reported and does not
  // replace it.
  std::map<int, size_t> ids;
  for (size_t k = 0; k < list.Size(); ++k) {
    JsonValue e = list.Element(k);
    std::string where = "Level[" + std::to_string(k) + "]";
    if (!e.IsObject()) {
      Add(file, where, "entry-object", "the entry is not an object");
      continue;
    }
    JsonValue name = e.Member("name");
    // From here on the issues of this entry also show the song's name.
    if (name.IsString()) where += " \"" + name.AsText() + "\"";
    for (const char* key : {"name", "singer"}) {
      JsonValue v = e.Member(key);
      if (!v.IsString())
        Add(file, where, "entry-field", std::string("\"") + key + "\" has to be a text");
      else if (v.AsText().empty())
        Add(file, where, "entry-field", std::string("\"") + key + "\" is empty", true);
    }
    for (const char* key : {"id", "timesong", "status", "sizeball"}) {
      JsonValue v = e.Member(key);
      if (!v.IsNumber()) {
        Add(file, where, "entry-field", std::string("\"") + key + "\" has to be a number");
        // Skips just this key; the entry's other numbers are still checked.
        continue;
      }
      double x = v.AsDouble();
      std::string k2 = key;
      if (k2 == "id") {
        if (!IsInteger(v))
          Add(file, where, "entry-field", "\"id\" has to be a whole number");
        else if (!FitsInt(x))
          Add(file, where, "entry-field", "\"id\" " + v.Dump() + " is out of range");
        else if (ids.count(int(x)))
          Add(file, where, "id-duplicate", "\"id\" " + std::to_string(int(x)) + " is used twice",
              true);
        else
          ids[int(x)] = k;
      } else if (k2 == "timesong") {
        // Written as a negated comparison so that NaN is refused too.
        if (!(x > 0) || x > 3600)
          Add(file, where, "timesong-range",
              "\"timesong\" has to be more than 0 seconds and at most an hour");
      } else if (k2 == "status") {
        if (!IsInteger(v) || x < 0 || x > 2)
          Add(file, where, "status-range",
              "\"status\" " + v.Dump() + " is not 0 (none), 1 (new) or 2 (hot)");
      } else if (k2 == "sizeball") {
        // 0.5 is an error because its whole part is below 1, while 1.5 gives the warning below.
        if (x < 1)
          Add(file, where, "sizeball-range", "\"sizeball\" has to be 1 or more");
        else if (!IsInteger(v))
          Add(file, where, "sizeball-whole",
              "\"sizeball\" " + v.Dump() + " is read without its fraction", true);
      }
    }
  }
}

// A negative id asks for the number to be taken from the file name or, failing that, from an entry
// name. LintCatalogWithContent passes the catalog position instead, and that one is used as it is.
void Linter::LintLevelFile(const std::string& path, int id, ChartFacts* facts) {
  if (facts) *facts = ChartFacts();
  std::string file = FileUtil::FileName(path);
  // Each file is reported once, even when a folder and its catalog both lead to it.
  std::error_code ec;
  // The canonical form gives two spellings of one path, such as "a/../b" and "b", the same key.
  std::string key = std::filesystem::weakly_canonical(path, ec).string();
  if (auto seen = linted_.find(key); seen != linted_.end()) {
    if (facts) *facts = seen->second;
    return;
  }
  // Stands in when the caller wants no facts, so the result can still be remembered. It has to be
  // declared before remember, whose destructor reads it.
  ChartFacts local;
  if (!facts) facts = &local;
  // The destructor stores the facts at whichever return ends the method. A file that failed early
  // is thus remembered too, and its issues are not repeated on a second visit.
  struct Remember {
    std::map<std::string, ChartFacts>& map;
    std::string key;
    ChartFacts* facts;
    ~Remember() { map[key] = *facts; }
  } remember{linted_, key, facts};
  std::map<std::string, std::vector<uint8_t>> entries;
  std::string err;
  if (!LevelFile::ReadAll(path, entries, err)) {
    // The game's reader names the file first; the issue already does.
    if (err.compare(0, path.size() + 2, path + ": ") == 0) err.erase(0, path.size() + 2);
    Add(file, "", "zip", err);
    return;
  }
  if (id < 0) id = IdFromName(file, "datalevel_");
  if (id < 0) {
    for (auto& [name, data] : entries) {
      int k = IdFromName(name, "level_");
      // The map runs in name order, so if several entries carry a number, the last one decides.
      if (k >= 0) id = k;
    }
  }
  if (id < 0) {
    Add(file, "", "asset-missing", "no \"level_N\" entry and no level id in the file name");
    return;
  }
  std::string song = LevelFile::SongName(id), chart = LevelFile::ChartName(id);
  for (auto& [name, data] : entries)
    if (name != song && name != chart)
      Add(file, name, "asset-extra",
          "unexpected entry (the game only reads \"" + song + "\" and \"" + chart + "\")", true);
  auto s = entries.find(song);
  if (s == entries.end()) {
    Add(file, "", "asset-missing",
        "no \"" + song + "\" entry (the song of level " + std::to_string(id) + ")");
  } else {
    AudioData audio;
    std::string aerr;
    // fullDecode chooses between reading the whole song and a mere probe; either way a failure
    // ends up as the same "audio" issue.
    bool ok = fullDecode ? AudioFile::ReadMemory(s->second, audio, aerr)
                         : AudioFile::ProbeMemory(s->second, 2.0, audio, aerr);
    if (!ok) Add(file, song, "audio", "the song does not decode: " + aerr);
  }
  auto c = entries.find(chart);
  if (c == entries.end()) {
    Add(file, "", "asset-missing",
        "no \"" + chart + "\" entry (the chart of level " + std::to_string(id) + ")");
  } else {
    // The label joins the file and the entry name, so chart issues show which level file they came
    // from.
    LintChart(file + ": " + chart, std::string(c->second.begin(), c->second.end()), facts);
  }
}

void Linter::LintCatalogWithContent(const std::string& catalogPath, const std::string& assetsDir,
                                    const std::string& contentDir) {
  std::string file = FileUtil::FileName(catalogPath);
  std::string text, err;
  if (!FileUtil::ReadText(catalogPath, text, err)) {
    Add(file, "", "read", err);
    return;
  }
  // Marks where this catalog's issues begin, so the scan below does not stop over an older file's
  // error.
  size_t before = issues.size();
  LintCatalog(file, text);
  // Goes no further when the catalog as a whole could not be read. Errors in single entries do not
  // stop the method here.
  for (size_t i = before; i < issues.size(); ++i)
    if (!issues[i].warning && (issues[i].rule == "json" || issues[i].rule == "level-missing"))
      return;
  Catalog cat;
  if (!cat.Parse(text, err)) return;
  // The position k, not the entry's "id", decides which level file belongs to an entry.
  for (size_t k = 0; k < cat.entries.size(); ++k) {
    const CatalogEntry& e = cat.entries[k];
    std::string where = "Level[" + std::to_string(k) + "] \"" + e.name + "\"";
    ChartFacts facts;
    bool checked = false;
    // Position 0 is the built-in level, whose chart and song lie loose in assetsDir. Later
    // positions have a level file in contentDir. An empty folder name turns that part off.
    if (k == 0 && !assetsDir.empty()) {
      std::string chartPath = FileUtil::Join(assetsDir, "level_0.json");
      std::string ctext;
      if (!FileUtil::ReadText(chartPath, ctext, err)) {
        Add(file, where, "level-file-missing",
            "the built-in chart level_0.json is missing from " + assetsDir);
      } else {
        LintChart("level_0.json", ctext, &facts);
        checked = true;
      }
      bool song = false;
      // One of the four formats is enough. This tests that the song exists and does not decode it.
      for (const char* ext : {"ogg", "wav", "flac", "mp3"})
        song = song || FileUtil::Exists(FileUtil::Join(assetsDir, std::string("song_0.") + ext));
      if (!song)
        Add(file, where, "level-file-missing",
            "the built-in song song_0.ogg is missing from " + assetsDir);
    } else if (k > 0 && !contentDir.empty()) {
      std::string path = FileUtil::Join(contentDir, LevelFile::FileName(int(k)));
      if (!FileUtil::Exists(path)) {
        Add(file, where, "level-file-missing",
            "no level file " + LevelFile::FileName(int(k)) + " in " + contentDir);
      } else {
        LintLevelFile(path, int(k), &facts);
        checked = true;
      }
    }
    // Comparing makes sense only with a chart that was read without errors; otherwise its own
    // issues already explain the trouble. Facts remembered from an earlier visit serve just as
    // well.
    if (!checked || !facts.valid || facts.lastYpos <= 0) continue;
    double expect = facts.lastYpos / Chart::kUnitsPerSecond;
    // Differences of up to 0.05 s are accepted, which leaves room for a rounded catalog value.
    if (std::fabs(e.timesong - expect) > 0.05)
      Add(file, where, "timesong-mismatch",
          "\"timesong\" " + std::to_string(e.timesong) +
              " s, but the chart's last entry arrives on its beat only with " +
              std::to_string(expect) + " s");
    // Skipped when the chart gives no positive sizeball.
    if (facts.sizeball > 0 && facts.sizeball != e.sizeball)
      Add(file, where, "sizeball-mismatch",
          "\"sizeball\" " + std::to_string(e.sizeball) + ", the chart was made for " +
              std::to_string(facts.sizeball),
          true);
  }
}

// Looks at the regular files directly in dir, not in its subfolders, and picks the check by file
// name. Files with other names are passed over.
void Linter::LintDirectory(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> names;
  for (const fs::directory_entry& d : fs::directory_iterator(dir, ec))
    if (d.is_regular_file()) names.push_back(d.path().filename().string());
  // Sorting makes the report repeatable and puts "catalog.json" before the "datalevel_" files.
  // Level files reached through the catalog are thus checked under their position first, and the
  // later direct visit finds them in linted_.
  std::sort(names.begin(), names.end());
  bool hasCatalog = std::find(names.begin(), names.end(), "catalog.json") != names.end();
  for (const std::string& name : names) {
    std::string path = FileUtil::Join(dir, name);
    if (name == "catalog.json") {
      // The built-in level and the level files may sit beside the catalog or in the sibling
      // "assets" and "content" folders of a build.
      auto hasLevelFiles = [](const std::string& d) {
        std::error_code e;
        for (const fs::directory_entry& x : fs::directory_iterator(d, e))
          if (IdFromName(x.path().filename().string(), "datalevel_") >= 0) return true;
        return false;
      };
      std::string parent = fs::path(dir).parent_path().string();
      // The catalog's own folder wins over the sibling: for dir "build/data" the fallback is
      // "build/assets". If neither has the chart, assets stays empty and the built-in level is not
      // checked.
      std::string assets = FileUtil::Exists(FileUtil::Join(dir, "level_0.json")) ? dir : "";
      if (assets.empty() &&
          FileUtil::Exists(FileUtil::Join(FileUtil::Join(parent, "assets"), "level_0.json")))
        assets = FileUtil::Join(parent, "assets");
      // Same order for the level files, but the sibling folder only has to exist; files missing
      // from it are then reported one by one.
      std::string content = hasLevelFiles(dir) ? dir : "";
      if (content.empty() && FileUtil::IsDirectory(FileUtil::Join(parent, "content")))
        content = FileUtil::Join(parent, "content");
      if (assets.empty())
        Add(name, "Level[0]", "level-file-missing",
            "no level_0.json beside the catalog or in a sibling assets folder", true);
      LintCatalogWithContent(path, assets, content);
    } else if (IdFromName(name, "datalevel_") >= 0) {
      LintLevelFile(path, -1);
    } else if (IdFromName(name, "level_") >= 0 && FileUtil::Extension(name) == "json") {
      // The catalog's turn has already dealt with this chart. LintChart keeps no memory of what it
      // has seen, so its issues would appear twice. Other loose charts, such as "level_1.json",
      // are still checked here.
      if (hasCatalog && name == "level_0.json" &&
          FileUtil::Exists(FileUtil::Join(dir, "catalog.json")))
        continue;
      std::string text, err;
      if (!FileUtil::ReadText(path, text, err))
        Add(name, "", "read", err);
      else
        LintChart(name, text);
    } else if (IdFromName(name, "song_") >= 0) {
      std::vector<uint8_t> bytes;
      AudioData audio;
      std::string err;
      // The decoder runs only if the read succeeded, so err describes the step that failed. The
      // size limit is the one for a song inside a level file.
      bool ok = FileUtil::ReadBytes(path, bytes, err, LevelFile::kMaxEntryBytes) &&
                (fullDecode ? AudioFile::ReadMemory(bytes, audio, err)
                            : AudioFile::ProbeMemory(bytes, 2.0, audio, err));
      if (!ok) Add(name, "", "audio", err);
    }
  }
}

}  // namespace vt::tools
