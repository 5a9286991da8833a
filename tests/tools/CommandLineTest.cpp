// The tools' command line as a person meets it: `COMMAND --help` explains every command (and
// never runs it: `serve --help` used to be refused as an unknown option), the help and the man
// page name every option each command's parser takes, and a mistyped option points at the
// command's own help.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/CommandTable.h"
#include "tools/ToolRunner.h"

namespace vt::tools {
namespace {

using test::ToolRunner;

// The man page's text under each ".SS command" heading, with roff's "\-" read as "-".
std::map<std::string, std::string> ManPageSections() {
  std::ifstream in(std::string(VT_SOURCE_DIR) + "/dist/linux/velotunnel-tools.1.in");
  std::map<std::string, std::string> sections;
  std::string line, current;
  while (std::getline(in, line)) {
    if (line.rfind(".SS ", 0) == 0) {
      current = line.substr(4);
      continue;
    }
    if (line.rfind(".SH ", 0) == 0) current.clear();
    if (current.empty()) continue;
    std::string plain;
    for (std::size_t i = 0; i < line.size(); ++i)
      if (!(line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '-')) plain += line[i];
    sections[current] += plain + "\n";
  }
  return sections;
}

TEST(ToolsCommandLine, EveryCommandHasHelpAndAManPageEntryNamingAllItsOptions) {
  const auto man = ManPageSections();
  ASSERT_FALSE(man.empty()) << "dist/linux/velotunnel-tools.1.in not found or has no commands";
  for (const CommandInfo& c : Commands()) {
    SCOPED_TRACE(c.name);
    // Help wins over the other arguments, even ones the command would refuse.
    auto r = ToolRunner::Run({c.name, "--port", "1", "--help"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind(std::string("usage: velotunnel-tools ") + c.name + " ", 0), 0u) << r.out;
    auto section = man.find(c.name);
    ASSERT_NE(section, man.end()) << "no .SS " << c.name << " in velotunnel-tools(1)";
    for (const CommandOption& o : c.options) {
      const std::string option = std::string("--") + o.name;
      EXPECT_NE(r.out.find("  " + option + " "), std::string::npos) << option << " not in --help";
      EXPECT_NE(section->second.find(option), std::string::npos)
          << option << " not in the man page";
    }
  }
  // And the man page documents no command the tools do not have.
  for (const auto& [name, text] : man) EXPECT_NE(FindCommand(name), nullptr) << name;
}

TEST(ToolsCommandLine, UnknownOptionsAndCommandsAreRefusedWithWhereToLook) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"serve", "--prot", "80"}, 2, "unknown option --prot (see velotunnel-tools serve --help)"},
      {{"beats", "--seed", "3", "x.ogg"}, 2, "(see velotunnel-tools beats --help)"},
      {{"sevre"}, 2, "unknown sub-command \"sevre\""},
  };
  for (const Case& c : cases) {
    auto r = ToolRunner::Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  auto listed = ToolRunner::Run({"--help"});
  EXPECT_EQ(listed.status, 0);
  for (const CommandInfo& c : Commands())
    EXPECT_NE(listed.out.find(std::string("  ") + c.name + " "), std::string::npos) << c.name;
}

}  // namespace
}  // namespace vt::tools
