// CommandTable: every sub-command of velotunnel-tools with the options it takes and its help
// text. The dispatcher, each command's option parser, `COMMAND --help` and the man page's test all
// read this one table, so an option cannot be accepted without being documented.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vt::tools {

struct CommandOption {
  const char* name;   // without the leading "--"
  const char* value;  // the value's name in the help ("N", "DIR"); nullptr for a flag
  const char* help;
};

struct CommandInfo {
  const char* name;
  const char* synopsis;  // the usage lines after "velotunnel-tools NAME"
  const char* summary;   // what it does, a few lines
  std::vector<CommandOption> options;
  int (*run)(const std::vector<std::string>& args);
};

const std::vector<CommandInfo>& Commands();
const CommandInfo* FindCommand(std::string_view name);

// "usage: velotunnel-tools NAME ...", the summary and one line per option.
void PrintCommandHelp(const CommandInfo& command, std::FILE* to);

}  // namespace vt::tools
