// Linter: checks the three content formats, a catalog, a note chart and a level file, and names
// for each problem the file, the entry and the rule that fails. Errors are what would break or
// mislead the game (not JSON, no "Level" / "ListNote", an entry out of order, an unknown type code,
// a missing asset); warnings are what works but plays badly (too few entries for three star
// lines, a pane that a star line would replace).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vt::tools {

struct LintIssue {
  std::string file;
  std::string where;  // "ListNote[12]", "Level[3] \"Glass Runner\"", "song_4", ...
  std::string rule;   // short stable name: "ypos-order", "type-unknown", "asset-missing", ...
  std::string message;
  bool warning = false;

  std::string ToString() const;
};

// What a checked chart says about its run, for cross-checks against the catalog.
struct ChartFacts {
  bool valid = false;
  int entries = 0;
  double lastYpos = 0;
  double timesong = 0;  // the chart's own "timesong" key, 0 when absent
  int sizeball = 0;     // the chart's own "sizeball" key, 0 when absent
};

class Linter {
 public:
  std::vector<LintIssue> issues;
  bool fullDecode = false;  // decode whole songs, not just their first seconds

  // The whole-number fields of a catalog ("Level": id, status, sizeball) or a chart ("ListNote":
  // type, typeothermap; sizeball) must fit an int: the game's readers would clamp 1e300 to a
  // value nobody wrote. False with the entry, the field and the value in `error`.
  static bool WholeNumbersFit(const std::string& text, bool catalog, std::string& error);

  void LintChart(const std::string& file, const std::string& text, ChartFacts* facts = nullptr);
  void LintCatalog(const std::string& file, const std::string& text);
  // id < 0: taken from a "datalevel_N" file name, else from the entries found.
  void LintLevelFile(const std::string& path, int id, ChartFacts* facts = nullptr);
  // Catalog against its level files: level 0 (chart and song) in assetsDir, level N >= 1 as
  // contentDir/datalevel_N; run times against the charts. Either folder may be empty to skip it.
  void LintCatalogWithContent(const std::string& catalogPath, const std::string& assetsDir,
                              const std::string& contentDir);
  // Every known file in a folder: catalog.json, level_N.json, song_N.*, datalevel_N.
  void LintDirectory(const std::string& dir);

  int Errors() const;
  int Warnings() const;

 private:
  void Add(const std::string& file, const std::string& where, const std::string& rule,
           const std::string& msg, bool warning = false);
  std::map<std::string, ChartFacts> linted_;  // level files already reported, with what they said
};

}  // namespace vt::tools
